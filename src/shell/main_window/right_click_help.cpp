#include "shell/main_window/right_click_help.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>

#include "platform/ui/messages.h"

namespace brevak {
namespace {

struct HelpText {
    const char* tag;
    const char* text;
};

constexpr HelpText helpTexts[] = {
    {"btn_save", "Press this button to save the selected dataset to a text file"},
    {"btn_deletedata", "Press this button to remove the selected datasets from available dataset list"},
    {"btn_view", "Press this button to display the raw values of the selected datasets"},
    {"btn_deleteall", "Press this button to clear the available dataset list"},
    {"btn_transpose", "Press this button to transpose the selected datasets"},
    {"btn_normalise", "Press this button to normalise the selected datasets. If more than one dataset is "
                      "selected, all of the selected datasets will be normalised using the same scale"},
    {"btn_split", "Press this button to split the selected dataset."},
    {"btn_join", "Press this button to join the selected datasets."},
    {"availabledatasets", "This is the Available Dataset List. All of the previousely loaded datasets are "
                          "listed here. This list is accessible in all Brevak modules"},
    {"slider_percentage", "This slider bar is used to specify the split ratio in Hold-Out split mode"},
};

/// Belongs to the control that it watches.
class RightClickHelp : public QObject {
public:
    RightClickHelp(Window& window, QWidget* control, const char* text)
        : QObject(control), window_(window), text_(text) {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return false;
        if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
        msgbox(window_, text_);
        return true;
    }

private:
    Window& window_;
    const char* text_;
};

}  // namespace

void connectRightClickHelp(Window& mainWindow) {
    for (const auto& [tag, text] : helpTexts) {
        auto* control = mainWindow.findChild<QWidget*>(tag);
        if (auto* list = qobject_cast<QAbstractScrollArea*>(control)) control = list->viewport();
        new RightClickHelp(mainWindow, control, text);
    }
}

}  // namespace brevak
