#pragma once

#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <armadillo>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// Between controls and plain values.

namespace brevak {

/// Numbers are written by num2str.
QString toText(double number);
QString toText(std::integral auto number) {
    return QString::number(number);
}
QString toText(const std::string& text);
QString toText(const std::filesystem::path& path);
QStringList toText(const std::vector<std::string>& lines);

/// The one finite number in a box, if that is what it holds.
std::optional<double> typedNumber(const QLineEdit* box);

/// Parameters. A box that holds anything else throws a message that names it by its label, so read all
/// parameters before a run changes anything, and outside the run's own try block.
double numberIn(const QLineEdit* box);
arma::uword wholeNumberIn(const QLineEdit* box, arma::uword lowest = 1, arma::uword highest = 1'000'000'000);

void enable(std::initializer_list<QWidget*> controls, bool enabled = true);

}  // namespace brevak
