#include "platform/numeric/measures.h"

namespace brevak {

double standardDeviation(const arma::mat& values) {
    return values.is_empty() ? arma::datum::nan : arma::stddev(arma::vectorise(values));
}

double rmse(const arma::mat& errors) {
    return std::sqrt(arma::accu(arma::square(errors)) / static_cast<double>(errors.n_elem));
}

double ndei(const arma::mat& errors, const arma::mat& targets) {
    return rmse(errors) / standardDeviation(targets);
}

}  // namespace brevak
