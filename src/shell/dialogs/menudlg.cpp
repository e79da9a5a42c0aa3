#include "shell/dialogs/menudlg.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

namespace brevak {

QStringList menudlg(Window& owner, const std::vector<MenuQuestion>& questions, const QString& title) {
    constexpr int textWidth = 340;
    QDialog dialog(&owner);
    dialog.setObjectName(title);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    std::vector<QComboBox*> popups;
    for (const MenuQuestion& question : questions) {
        auto* prompt = new QLabel(question.prompt);
        prompt->setObjectName("Quest");
        prompt->setTextFormat(Qt::PlainText);
        prompt->setWordWrap(true);
        prompt->setMinimumWidth(textWidth);
        auto* popup = popups.emplace_back(new QComboBox);
        popup->setObjectName("Edit");
        popup->addItems(question.items);
        layout->addWidget(prompt);
        layout->addWidget(popup);
        layout->addSpacing(6);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setFocus();  // so that Space confirms, as Return does

    centrefig(&dialog);
    QStringList answers;
    if (owner.waitFor(dialog) != QDialog::Accepted) return answers;
    for (const QComboBox* popup : popups) answers << popup->currentText();
    return answers;
}

}  // namespace brevak
