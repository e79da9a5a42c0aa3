#include "platform/neural/pca.h"

#include <stdexcept>
#include <vector>

#include "platform/numeric/covariance.h"
#include "platform/numeric/measures.h"
#include "platform/numeric/refusal.h"

namespace brevak {
namespace {

constexpr const char* badCount = "Number of PCs must be integer, >0, < dim";

void checkCount(arma::uword count, arma::uword columns) {
    if (count < 1 || count > columns) throw Refusal(badCount);
}

Eigenpairs leading(const Eigenpairs& pairs, arma::uword count) {
    return {pairs.values.head(count), pairs.vectors.head_cols(count)};
}

/// From the thin SVD X = U S V' of the centred data X: the values s^2 / (N - 1) and the columns of V, of the
/// singular values that are not rounding beside the largest.
PrincipalComponents fromSamples(const arma::mat& data, Progress& progress) {
    progress.pulse();
    arma::mat centred = data;
    centred.each_row() -= columnMeans(data);
    arma::mat left;
    arma::vec singular;
    arma::mat right;
    bool decomposed = false;
    const double rows = static_cast<double>(data.n_rows);
    largeCall({rows * rows * static_cast<double>(data.n_cols), CallKind::SingularValues}, progress,
              [&] { decomposed = arma::svd_econ(left, singular, right, centred, "right"); });
    progress.pulse();
    if (!decomposed) {
        return {arma::vec(data.n_cols, arma::fill::value(arma::datum::nan)),
                OrthonormalBasis(arma::mat(data.n_cols, 0), data.n_cols)};
    }
    const double tolerance = static_cast<double>(data.n_cols) * arma::datum::eps * singular.max();
    const auto kept = static_cast<arma::uword>(arma::accu(singular > tolerance));
    arma::mat vectors = right.head_cols(kept);
    makeLargestEntriesPositive(vectors);
    arma::vec values(data.n_cols, arma::fill::zeros);
    values.head(kept) = arma::square(singular.head(kept)) / static_cast<double>(data.n_rows - 1);
    return {std::move(values), OrthonormalBasis(std::move(vectors), data.n_cols)};
}

}  // namespace

OrthonormalBasis::OrthonormalBasis(arma::mat columns)
    : leading_(std::move(columns)), size_(leading_.n_cols) {}

OrthonormalBasis::OrthonormalBasis(arma::mat leading, arma::uword size)
    : leading_(std::move(leading)), size_(size), reflectors_(leading_) {
    if (leading_.n_rows != size || leading_.n_cols > size)
        throw std::logic_error("The leading columns do not fit the basis.");
    if (leading_.n_cols == 0) return;
    int rows = static_cast<int>(reflectors_.n_rows);
    int columns = static_cast<int>(reflectors_.n_cols);
    int workSize = 64 * columns;
    int info = 0;
    scales_.set_size(reflectors_.n_cols);
    std::vector<double> work(static_cast<std::size_t>(workSize));
    arma::lapack::geqrf(&rows, &columns, reflectors_.memptr(), &rows, scales_.memptr(), work.data(),
                        &workSize, &info);
}

arma::mat OrthonormalBasis::completion(arma::uword first, arma::uword count) const {
    arma::mat columns(size_, count, arma::fill::zeros);
    for (arma::uword column = 0; column < count; ++column) columns(first + column, column) = 1;
    applyReflectors("L", "N", reflectors_, scales_, columns);
    return columns;
}

arma::mat OrthonormalBasis::head(arma::uword count) const {
    if (count > size_) throw std::logic_error("The basis has fewer columns.");
    if (count <= leading_.n_cols) return leading_.head_cols(count);
    return arma::join_rows(leading_, completion(leading_.n_cols, count - leading_.n_cols));
}

arma::vec OrthonormalBasis::column(arma::uword index) const {
    if (index >= size_) throw std::logic_error("The basis has fewer columns.");
    return index < leading_.n_cols ? arma::vec(leading_.col(index)) : arma::vec(completion(index, 1));
}

arma::mat OrthonormalBasis::project(const arma::mat& rows, Progress& progress) const {
    if (rows.n_cols != size_) throw std::logic_error("Matrix dimensions must agree.");
    // Saved as data, so in blocks that follow the shape alone.
    arma::mat projected = product(rows, leading_, progress);
    if (leading_.n_cols == size_) return projected;
    // The leading columns of Q span those given, so its others are the completion.
    arma::mat completed = rows;
    applyReflectors("R", "N", reflectors_, scales_, completed);
    return arma::join_rows(projected, completed.tail_cols(size_ - leading_.n_cols));
}

PrincipalComponents principalComponents(const arma::mat& data, Progress& progress) {
    if (data.is_empty() || (data.n_rows == 1 && data.n_cols > 1)) throw Refusal(badCount);
    if (data.n_rows >= 2 && data.n_rows < data.n_cols) {
        if (!data.is_finite()) {
            return {
                arma::vec(data.n_cols, arma::fill::value(arma::datum::nan)),
                OrthonormalBasis(arma::mat(data.n_cols, data.n_cols, arma::fill::value(arma::datum::nan)))};
        }
        return fromSamples(data, progress);
    }
    Eigenpairs pairs = eig(covariance(data, progress), progress);
    return {std::move(pairs.values), OrthonormalBasis(std::move(pairs.vectors))};
}

Eigenpairs eigdec(const arma::mat& symmetric, std::optional<arma::uword> count) {
    const arma::uword wanted = count.value_or(symmetric.n_cols);
    checkCount(wanted, symmetric.n_cols);
    return leading(eig(symmetric), wanted);
}

Eigenpairs pca(const arma::mat& data, std::optional<arma::uword> count, Progress& progress) {
    const arma::uword wanted = count.value_or(data.n_cols);
    checkCount(wanted, data.n_cols);
    const PrincipalComponents components = principalComponents(data, progress);
    return {components.values.head(wanted), components.vectors.head(wanted)};
}

PrincipalSubspace ppca(const arma::mat& covariance, arma::uword count) {
    checkCount(count, covariance.n_cols);
    const Eigenpairs pairs = eig(covariance);
    const arma::uword kept = arma::accu(pairs.values.head(count) > arma::datum::eps * pairs.values[0]);
    const arma::vec others = pairs.values.tail(pairs.values.n_elem - kept);
    return {others.is_empty() ? 0 : arma::mean(others), leading(pairs, kept)};
}

}  // namespace brevak
