#include "platform/ui/messages.h"

#include <QInputDialog>
#include <QLabel>

namespace brevak {
namespace {

QMessageBox* showMessage(Window& owner, QMessageBox::Icon icon, const QString& text, const QString& title) {
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok, &owner);
    box->setTextFormat(Qt::PlainText);  // names from files must not be read as markup
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return box;
}

}  // namespace

QMessageBox* msgbox(Window& owner, const QString& text, const QString& title) {
    return showMessage(owner, QMessageBox::NoIcon, text, title);
}

QMessageBox* helpdlg(Window& owner, const QString& text, const QString& title) {
    return showMessage(owner, QMessageBox::Information, text, title);
}

QMessageBox* warndlg(Window& owner, const QString& text, const QString& title) {
    return showMessage(owner, QMessageBox::Warning, text, title);
}

QMessageBox* errordlg(Window& owner, const QString& text, const QString& title) {
    return showMessage(owner, QMessageBox::Critical, text, title);
}

void uiwait(QMessageBox* box) {
    static_cast<Window*>(box->parentWidget())->waitFor(*box);
}

std::optional<QString> inputdlg(Window& owner, const QString& prompt, const QString& title,
                                const QString& initial) {
    QInputDialog dialog(&owner);
    dialog.setModal(true);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    if (auto* label = dialog.findChild<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setMinimumWidth(380);
    }
    if (owner.waitFor(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.textValue();
}

}  // namespace brevak
