#pragma once

#include <armadillo>
#include <span>
#include <string>
#include <vector>

namespace brevak::crossval {

/// One parameter of a method, as the parameter dialog offers it.
struct ParamItem {
    enum class Style { Edit, Popupmenu };

    Style style = Style::Edit;
    std::vector<std::string> value;  ///< the initial text of a box, or the entries of a popup
    std::string text;                ///< the label
};

/// Reads the answers to a method's items, by position from 0. A text that is not the number asked for throws
/// a message that names its item.
class Answers {
public:
    Answers(std::span<const ParamItem> items, std::span<const std::string> answers);

    const std::string& text(std::size_t item) const { return answers_[item]; }
    /// The position of the chosen entry of a popup.
    int choice(std::size_t item) const;
    double number(std::size_t item) const;
    arma::uword count(std::size_t item, arma::uword highest) const;

private:
    [[noreturn]] void refuse(std::size_t item, std::string_view expected) const;

    std::span<const ParamItem> items_;
    std::span<const std::string> answers_;
};

}  // namespace brevak::crossval
