#include "platform/ui/cut_text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QToolTip>

namespace brevak {
namespace {

/// Answers a tooltip request over `area` of `over`, where `text` has `available` pixels of width: the whole
/// text when it needs more, else no tooltip. True when it shows one.
bool showWhenCut(QWidget& over, const QHelpEvent& help, const QString& text, int available,
                 const QRect& area) {
    if (!text.isEmpty() && over.fontMetrics().horizontalAdvance(text) > available) {
        QToolTip::showText(help.globalPos(), text, &over, area);
        return true;
    }
    QToolTip::hideText();
    return false;
}

/// Watches the controls of one popup, or one label, for tooltip requests.
class CutTextTips : public QObject {
public:
    explicit CutTextTips(QObject* owner) : QObject(owner) { setObjectName(name); }

    static constexpr const char* name = "cutTextTips";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        auto& help = *static_cast<QHelpEvent*>(event);
        if (auto* popup = qobject_cast<QComboBox*>(watched)) return answerPopup(*popup, help);
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            const QRect area = label->contentsRect();
            return answer(*label, help, label->text(), area.width(), area);
        }
        auto* viewport = qobject_cast<QWidget*>(watched);
        auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        if (!view) return false;
        const QModelIndex index = view->indexAt(help.pos());
        const QRect area = view->visualRect(index);
        const QString line = index.isValid() ? index.data().toString() : QString();
        // The item's own margins, on top of the text.
        constexpr int margins = 6;
        return answer(*viewport, help, line,
                      std::min(area.right(), viewport->width()) - area.left() - margins, area);
    }

private:
    static bool answerPopup(QComboBox& popup, QHelpEvent& help) {
        QStyleOptionComboBox option;
        option.initFrom(&popup);
        option.editable = popup.isEditable();
        const QRect field =
            popup.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &popup);
        // The label is drawn a pixel inside the field on either side.
        constexpr int margins = 2;
        return answer(popup, help, popup.currentText(), field.width() - margins, field);
    }

    /// Always takes the event: a control that shows its text whole has no tooltip of its own.
    static bool answer(QWidget& over, QHelpEvent& help, const QString& text, int available,
                       const QRect& area) {
        if (!showWhenCut(over, help, text, available, area)) help.ignore();
        return true;
    }
};

/// Once for each control, however often it is asked for.
CutTextTips* tipsOf(QObject& owner) {
    auto* tips = owner.findChild<CutTextTips*>(CutTextTips::name, Qt::FindDirectChildrenOnly);
    return tips ? nullptr : new CutTextTips(&owner);
}

}  // namespace

void tipWhenCut(QAbstractItemView& list) {
    if (CutTextTips* tips = tipsOf(list)) list.viewport()->installEventFilter(tips);
}

void tipWhenCut(QComboBox& popup) {
    if (CutTextTips* tips = tipsOf(popup)) popup.installEventFilter(tips);
    tipWhenCut(*popup.view());
}

void tipWhenCut(QLabel& label) {
    if (CutTextTips* tips = tipsOf(label)) label.installEventFilter(tips);
}

}  // namespace brevak
