#include "shell/data/samples.h"

#include <algorithm>
#include <stdexcept>

#include "platform/numeric/refusal.h"

namespace brevak {
namespace {

arma::uword inputCount(const arma::mat& data) {
    if (data.n_cols == 0) throw Refusal("The dataset is empty.");
    return data.n_cols - 1;
}

}  // namespace

arma::mat inputsOf(const arma::mat& data) {
    return data.head_cols(inputCount(data));
}

arma::vec targetsOf(const arma::mat& data) {
    return data.col(inputCount(data));
}

InputColumns::InputColumns(const arma::mat& data)
    // Strict, so that nothing can resize it into memory of its own; nothing writes through a const view.
    : columns_(const_cast<double*>(data.memptr()), data.n_rows, inputCount(data), false, true) {}

arma::mat withPlaceholderTarget(const arma::mat& inputs) {
    return arma::join_rows(inputs, arma::zeros(inputs.n_rows));
}

arma::mat shuffle(const arma::mat& data, Random& random) {
    return data.rows(random.randperm(data.n_rows));
}

arma::mat withoutRow(const arma::mat& data, arma::uword row) {
    return arma::join_cols(data.head_rows(row), data.tail_rows(data.n_rows - row - 1));
}

SplitParts split(const arma::mat& data, double amount, Random& random, SplitType type) {
    const auto rows = static_cast<double>(data.n_rows);
    const double wanted = type == SplitType::Percent ? std::round(rows * amount / 100) : std::floor(amount);
    if (!(wanted <= rows)) throw Refusal("The split asks for more samples than there are.");
    const auto count = static_cast<arma::uword>(std::max(wanted, 0.0));

    const arma::uvec order = random.randperm(data.n_rows);
    const arma::uvec rest = arma::sort(order.tail(data.n_rows - count));
    return {shuffle(data.rows(order.head(count)), random), shuffle(data.rows(rest), random)};
}

arma::mat ammend_data(const arma::mat& data, const arma::mat& mask) {
    const arma::uword inputs = inputCount(data);
    if (mask.n_elem < inputs) throw Refusal("The feature mask is shorter than the inputs.");
    std::vector<arma::uword> kept;
    for (arma::uword column = 0; column < inputs; ++column) {
        if (mask[column] == 1) kept.push_back(column);
    }
    if (kept.empty()) throw Refusal("The feature mask selects no input.");
    kept.push_back(inputs);
    return data.cols(arma::uvec(kept));
}

bool isint(double value) {
    return value == std::round(value);
}

bool isint(const arma::mat& values) {
    return std::all_of(values.begin(), values.end(), [](double value) { return isint(value); });
}

}  // namespace brevak
