#pragma once

#include <algorithm>
#include <armadillo>
#include <fmt/format.h>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files/wanted.h"
#include "platform/numeric/refusal.h"

// Whether a network record and its data belong together. Each form returns the message of the first check
// that fails, or an empty text.

namespace brevak {

/// The kinds of network that a record's field type names. A type longer than the longest is none of them,
/// and is refused from its header.
inline constexpr std::string_view networkTypes[] = {"mlp", "rbf"};
inline const SizedBy networkType{
    1, Size::atMost(std::ranges::max(networkTypes, {}, &std::string_view::size).size())};

/// Checks the record's kind, unless `type` is empty.
std::string consist(const auto& model, std::string_view type) {
    if (type.empty() || model.type == type) return {};
    return fmt::format("Model type '{}' does not match expected type '{}'", quotedLine(model.type), type);
}

/// Also checks the width of the inputs.
std::string consist(const auto& model, std::string_view type, const arma::mat& inputs) {
    if (std::string problem = consist(model, type); !problem.empty()) return problem;
    if (inputs.n_cols == model.nin) return {};
    return fmt::format("Dimension of inputs {} does not match number of model inputs {}", inputs.n_cols,
                       model.nin);
}

/// Also checks the width of the outputs, and that both matrices hold the same number of samples.
std::string consist(const auto& model, std::string_view type, const arma::mat& inputs,
                    const arma::mat& outputs) {
    if (std::string problem = consist(model, type, inputs); !problem.empty()) return problem;
    if (outputs.n_cols != model.nout) {
        return fmt::format("Dimension of outputs {} does not match number of model outputs {}",
                           outputs.n_cols, model.nout);
    }
    if (inputs.n_rows == outputs.n_rows) return {};
    return fmt::format("Number of input patterns {} does not match number of output patterns {}",
                       inputs.n_rows, outputs.n_rows);
}

/// Throws what `consist` has to say, if anything.
void requireConsistent(const auto& model, std::string_view type, const auto&... data) {
    const std::string problem = consist(model, type, data...);
    if (!problem.empty()) throw Refusal(problem);
}

}  // namespace brevak
