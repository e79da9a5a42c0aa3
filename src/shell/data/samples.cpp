#include "shell/data/samples.h"

#include <algorithm>
#include <stdexcept>

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/refusal.h"

namespace brevak {

arma::mat rowsOf(const arma::mat& data, const arma::uvec& rows) {
    if (rows.n_elem > 0 && rows.max() >= data.n_rows) throw std::logic_error("A row lies outside the data.");
    // Unfilled, so that its pages are faulted in by the blocks that write them, on the free cores. A value
    // gathered into fresh pages costs about as much as 256 multiply-adds of a product, so that the first
    // gather of a run waits to count the free cores: on one core, on which a 1000 x 1000 product took 45 ms,
    // 45,000 rows of 201 columns took 100 to 170 ms as a run's first, and 30 ms once their pages had been
    // faulted in before.
    arma::mat part(rows.n_elem, data.n_cols, arma::fill::none);
    constexpr double multiplyAddsPerValue = 256;
    // Rows a block at a time, a column at a time, while the block's indices stay in the cache, and each read
    // asked for a little ahead, as most miss the cache: 6 million rows of 10 columns in random order took
    // 1.5 s a row at a time, and 0.7 s so.
    constexpr arma::uword rowBlock = 1024;
    constexpr arma::uword ahead = 32;
    inBlocksOfItems(data.n_cols, static_cast<double>(part.n_elem) * multiplyAddsPerValue, 16,
                    Progress::none(), [&](arma::uword firstColumn, arma::uword columns) {
                        for (arma::uword first = 0; first < rows.n_elem; first += rowBlock) {
                            const arma::uword end = std::min(rows.n_elem, first + rowBlock);
                            for (arma::uword column = firstColumn; column < firstColumn + columns; ++column) {
                                const double* from = data.colptr(column);
                                double* to = part.colptr(column);
                                for (arma::uword i = first; i < end; ++i) {
                                    if (i + ahead < rows.n_elem) __builtin_prefetch(from + rows[i + ahead]);
                                    to[i] = from[rows[i]];
                                }
                            }
                        }
                    });
    return part;
}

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
