#include "platform/numeric/measures.h"

#include <algorithm>
#include <span>

namespace brevak {

double standardDeviation(const arma::mat& values) {
    return values.is_empty() ? arma::datum::nan : arma::stddev(arma::vectorise(values));
}

arma::rowvec columnMeans(const arma::mat& values) {
    arma::rowvec means(values.n_cols, arma::fill::value(arma::datum::nan));
    if (values.is_empty()) return means;
    for (arma::uword j = 0; j < values.n_cols; ++j) {
        const std::span column(values.colptr(j), values.n_rows);
        const bool constant = std::ranges::adjacent_find(column, std::not_equal_to{}) == column.end();
        means[j] = constant ? column.front() : arma::accu(values.col(j)) / static_cast<double>(values.n_rows);
    }
    return means;
}

double mae(const arma::mat& errors) {
    return arma::accu(arma::abs(errors)) / static_cast<double>(errors.n_elem);
}

double rmse(const arma::mat& errors) {
    return std::sqrt(arma::accu(arma::square(errors)) / static_cast<double>(errors.n_elem));
}

double ndei(const arma::mat& errors, const arma::mat& targets) {
    return rmse(errors) / standardDeviation(targets);
}

}  // namespace brevak
