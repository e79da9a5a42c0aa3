#pragma once

#include <armadillo>
#include <optional>

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/progress.h"

namespace brevak {

/// A square orthonormal matrix of `size` columns, of which the first are given and the others, an orthonormal
/// completion of those, are formed only when asked for. Their memory is then linear in the size until then.
class OrthonormalBasis {
public:
    OrthonormalBasis() = default;
    /// Every column given.
    explicit OrthonormalBasis(arma::mat columns);
    /// Orthonormal `leading` columns, completed to `size`.
    OrthonormalBasis(arma::mat leading, arma::uword size);

    arma::uword size() const { return size_; }
    /// The first `count` columns.
    arma::mat head(arma::uword count) const;
    /// Column `index`, from 0.
    arma::vec column(arma::uword index) const;
    /// `rows` times the whole matrix, which is not formed for it.
    arma::mat project(const arma::mat& rows, Progress& progress = Progress::none()) const;

private:
    /// The columns from `first` on, `count` of them, of the completion.
    arma::mat completion(arma::uword first, arma::uword count) const;

    arma::mat leading_;
    arma::uword size_ = 0;
    arma::mat reflectors_;  ///< Householder vectors of the QR factors of the leading columns
    arma::vec scales_;      ///< and their scales
};

struct PrincipalComponents {
    arma::vec values;  ///< descending, one per variable
    OrthonormalBasis vectors;
};

/// The eigenpairs of the covariance matrix of `data`, one sample per row. With fewer samples than variables,
/// they come from a thin SVD of the centred data: those of the components with any variance, with the same
/// sign rule; the others have the value 0 and vectors that complete the basis. Time and memory are then
/// linear in the variables. Not finite data give NaN values. Throws for no data, or a single sample of
/// several variables.
PrincipalComponents principalComponents(const arma::mat& data, Progress& progress = Progress::none());

/// The `count` largest eigenpairs of a symmetric matrix; all of them by default. Throws unless that is from 1
/// to the number of columns.
Eigenpairs eigdec(const arma::mat& symmetric, std::optional<arma::uword> count = std::nullopt);

/// The same for the covariance matrix of `data`, one sample per row, as principalComponents finds them and
/// refuses them.
Eigenpairs pca(const arma::mat& data, std::optional<arma::uword> count = std::nullopt,
               Progress& progress = Progress::none());

struct PrincipalSubspace {
    double noise;  ///< the mean of the eigenvalues that are left out
    Eigenpairs leading;
};

/// Probabilistic principal components of a covariance matrix: its `count` leading eigenpairs, less those that
/// are negligible beside the first.
PrincipalSubspace ppca(const arma::mat& covariance, arma::uword count);

}  // namespace brevak
