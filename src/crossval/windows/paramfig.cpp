#include "crossval/windows/paramfig.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/ui/controls.h"

namespace brevak::crossval {
namespace {

QWidget* controlFor(const ParamItem& item) {
    if (item.style == ParamItem::Style::Edit) return new QLineEdit(toText(item.value.front()));
    auto* popup = new QComboBox;
    popup->addItems(toText(item.value));
    return popup;
}

QString textOf(const QWidget* control) {
    if (const auto* popup = qobject_cast<const QComboBox*>(control)) return popup->currentText();
    return qobject_cast<const QLineEdit*>(control)->text();
}

}  // namespace

std::optional<std::vector<std::string>> paramfig(Window& owner, const QString& title,
                                                 const std::vector<ParamItem>& param) {
    constexpr int valueWidth = 180;  // leaves room for the title above the shortest labels
    QDialog dialog(&owner);
    dialog.setObjectName("paramfig");
    dialog.setWindowTitle(title);
    auto* form = new QFormLayout(&dialog);
    form->setSizeConstraint(QLayout::SetFixedSize);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    std::vector<QWidget*> values;
    for (const ParamItem& item : param) {
        QWidget* control = controlFor(item);
        control->setObjectName("v" + toText(param.size() - values.size()));  // numbered from the bottom
        control->setMinimumWidth(valueWidth);
        form->addRow(toText(item.text).trimmed(), values.emplace_back(control));
    }
    auto* buttons = new QDialogButtonBox;
    buttons->addButton("Okay", QDialogButtonBox::AcceptRole)->setObjectName("btnOK");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    form->addRow(buttons);

    centrefig(&dialog);
    if (owner.waitFor(dialog) != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> answers;
    answers.reserve(values.size());
    for (const QWidget* control : values) answers.push_back(textOf(control).toStdString());
    return answers;
}

}  // namespace brevak::crossval
