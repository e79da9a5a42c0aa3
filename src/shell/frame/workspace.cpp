#include "shell/frame/workspace.h"

#include <QApplication>

#include "platform/files/whole_file.h"
#include "shell/frame/dataset_selector.h"

namespace brevak {

Workspace::Workspace(const Random& source) : brevakdata([this] { refreshdatasets(); }), random(source) {}

Workspace::~Workspace() {
    dismissAllWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<Window>& window : windows_) delete window.data();
}

void Workspace::dismissAllWindows() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<Window*>(widget)) window->dismiss();
    }
}

void Workspace::quit() {
    // The window of a write that the end waits for is closed, so a failure of the write is shown alone. The
    // end is settled first, so that the closed window's progress window says that the write goes on.
    if (Window::callRunsOnWorker()) endProcess(showErrorAlone);
    dismissAllWindows();
}

std::vector<DatasetSelector*> Workspace::selectors() const {
    std::vector<DatasetSelector*> open = selectors_;
    std::erase_if(open, [](const DatasetSelector* selector) { return selector->window().dismissed(); });
    return open;
}

void Workspace::adopt(Window& window) {
    std::erase(windows_, nullptr);
    windows_.emplace_back(&window);
    window.created();
}

std::vector<Window*> Workspace::openWindows() const {
    std::vector<Window*> open;
    for (const QPointer<Window>& window : windows_) {
        if (window && !window->dismissed()) open.push_back(window);
    }
    return open;
}

void Workspace::refreshdatasets() {
    for (DatasetSelector* selector : selectors_) selector->refresh();
}

}  // namespace brevak
