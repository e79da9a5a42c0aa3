#include "platform/ui/controls.h"

#include <QLabel>
#include <QLineEdit>
#include <fmt/format.h>

#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"

namespace brevak {
namespace {

std::string nameOf(const QWidget* control) {
    QString name = control->accessibleName();
    for (const QLabel* label : control->window()->findChildren<QLabel*>()) {
        if (name.isEmpty() && label->buddy() == control) name = label->text().remove('&').remove(':');
    }
    return name.isEmpty() ? "The value" : '"' + name.toStdString() + '"';
}

}  // namespace

QString toText(double number) {
    return toText(num2str(number));
}

QString toText(const std::string& text) {
    return QString::fromStdString(text);
}

QString toText(const std::filesystem::path& path) {
    return toText(path.string());
}

QStringList toText(const std::vector<std::string>& lines) {
    QStringList texts;
    for (const std::string& line : lines) texts << toText(line);
    return texts;
}

std::optional<double> typedNumber(const QLineEdit* box) {
    const std::vector<double> numbers = str2num(box->text().toStdString());
    if (numbers.size() != 1 || !std::isfinite(numbers.front())) return std::nullopt;
    return numbers.front();
}

double numberIn(const QLineEdit* box) {
    const std::optional<double> number = typedNumber(box);
    if (!number) throw Refusal(nameOf(box) + " must be a number.");
    return *number;
}

arma::uword wholeNumberIn(const QLineEdit* box, arma::uword lowest, arma::uword highest) {
    const std::optional<double> number = typedNumber(box);
    if (!number || *number != std::round(*number) || *number < static_cast<double>(lowest)) {
        throw Refusal(fmt::format("{} must be a whole number, {} or more.", nameOf(box), lowest));
    }
    if (*number > static_cast<double>(highest)) {
        throw Refusal(fmt::format("{} must be {} or less.", nameOf(box), highest));
    }
    return static_cast<arma::uword>(*number);
}

void enable(std::initializer_list<QWidget*> controls, bool enabled) {
    for (QWidget* control : controls) control->setEnabled(enabled);
}

}  // namespace brevak
