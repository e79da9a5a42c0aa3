#include "platform/neural/pca.h"

#include <stdexcept>

#include "platform/numeric/covariance.h"

namespace brevak {
namespace {

constexpr const char* badCount = "Number of PCs must be integer, >0, < dim";

void checkCount(arma::uword count, arma::uword columns) {
    if (count < 1 || count > columns) throw std::invalid_argument(badCount);
}

Eigenpairs leading(const Eigenpairs& pairs, arma::uword count) {
    return {pairs.values.head(count), pairs.vectors.head_cols(count)};
}

}  // namespace

Eigenpairs eigdec(const arma::mat& symmetric, std::optional<arma::uword> count) {
    const arma::uword wanted = count.value_or(symmetric.n_cols);
    checkCount(wanted, symmetric.n_cols);
    return leading(eig(symmetric), wanted);
}

Eigenpairs pca(const arma::mat& data, std::optional<arma::uword> count, Progress& progress) {
    if (data.is_empty() || (data.n_rows == 1 && data.n_cols > 1)) throw std::invalid_argument(badCount);
    return eigdec(covariance(data, progress), count);
}

PrincipalSubspace ppca(const arma::mat& covariance, arma::uword count) {
    checkCount(count, covariance.n_cols);
    const Eigenpairs pairs = eig(covariance);
    const arma::uword kept = arma::accu(pairs.values.head(count) > arma::datum::eps * pairs.values[0]);
    const arma::vec others = pairs.values.tail(pairs.values.n_elem - kept);
    return {others.is_empty() ? 0 : arma::mean(others), leading(pairs, kept)};
}

}  // namespace brevak
