#include "crossval/parameters.h"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>

#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "shell/data/samples.h"

namespace brevak::crossval {

Answers::Answers(std::span<const ParamItem> items, std::span<const std::string> answers)
    : items_(items), answers_(answers) {
    if (items.size() != answers.size()) throw Refusal("Every parameter needs one value.");
}

int Answers::choice(std::size_t item) const {
    const std::vector<std::string>& entries = items_[item].value;
    const auto chosen = std::ranges::find(entries, text(item));
    if (chosen == entries.end()) refuse(item, "one of its choices");
    return static_cast<int>(chosen - entries.begin());
}

double Answers::number(std::size_t item) const {
    const std::vector<double> numbers = str2num(text(item));
    if (numbers.size() != 1 || !std::isfinite(numbers.front())) refuse(item, "a number");
    return numbers.front();
}

arma::uword Answers::count(std::size_t item, arma::uword highest) const {
    const double value = number(item);
    if (!isint(value) || value < 1 || value > static_cast<double>(highest)) {
        refuse(item, fmt::format("a whole number from 1 to {}", highest));
    }
    return static_cast<arma::uword>(value);
}

void Answers::refuse(std::size_t item, std::string_view expected) const {
    const std::string& label = items_[item].text;
    throw Refusal(fmt::format("The parameter \"{}\" must be {}, not \"{}\".",
                              label.substr(0, label.find_last_not_of(' ') + 1), expected,
                              quotedLine(text(item))));
}

}  // namespace brevak::crossval
