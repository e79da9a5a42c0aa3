#include "learners/svm_solver.h"

#include <algorithm>
#include <stdexcept>

#include "platform/numeric/covariance.h"
#include "platform/numeric/linear_algebra.h"

namespace brevak::learners {
namespace {

/// The training problem over the point u = [w; gamma]. The signed rows are label * [row, -1], the positive
/// rows first, in the caller's matrix: the rows in all its columns but the last, which holds -label, so that
/// a slice of signed rows is read where it lies.
class HingeProblem {
public:
    HingeProblem(arma::mat rows, const arma::vec& labels, double nu, Progress& progress)
        : nu_(nu), progress_(progress) {
        const arma::uvec order = arma::join_cols(arma::find(labels == 1), arma::find(labels == -1));
        const arma::vec signs = labels(order);
        const arma::uword width = rows.n_cols - 1;
        // Each column is gathered, signed and put back in place by itself: a few multiply-adds' time a value.
        constexpr double valueWork = 3;
        inBlocksOfItems(width, valueWork * static_cast<double>(rows.n_rows) * static_cast<double>(width), 16,
                        progress, [&](arma::uword first, arma::uword count) {
                            arma::vec column(order.n_elem);
                            for (arma::uword index = first; index < first + count; ++index) {
                                column = rows.unsafe_col(index).elem(order) % signs;
                                std::copy(column.begin(), column.end(), rows.colptr(index));
                            }
                        });
        thresholdColumn_ = -signs;
        std::copy(thresholdColumn_.begin(), thresholdColumn_.end(), rows.colptr(width));
        signedRows_ = order.n_elem == rows.n_rows ? std::move(rows) : arma::mat(rows.head_rows(order.n_elem));
    }

    /// A matrix times a vector, and its transpose below, sum each entry whole on one thread, so that their
    /// figures, and the steps that follow from them, are the same on any cores.
    arma::vec residuals(const arma::vec& point) const {
        return 1 - (times(withoutThreshold(), point.head(width()), progress_) +
                    thresholdColumn_ * point[width()]);
    }

    double objf(const arma::vec& point) const {
        const arma::vec losses = positivePart(residuals(point));
        return (nu_ * arma::dot(losses, losses) + arma::dot(point, point)) / 2;
    }

    arma::vec gradient(const arma::vec& point, const arma::vec& residuals) const {
        const arma::vec losses = positivePart(residuals);
        return point - nu_ * arma::join_cols(transposedTimes(withoutThreshold(), losses, progress_),
                                             arma::vec{sumOfProducts(thresholdColumn_, losses)});
    }

    /// A row inside the margin counts fully, one on it half. Summed in slices, between which windows repaint;
    /// only the upper triangle is formed, and read. The memory of `sum` is used again from one iteration to
    /// the next.
    void hessian(const arma::vec& residuals, arma::mat& sum) const {
        const arma::uword order = width() + 1;
        // The first time, the memory of a large Hessian is faulted in: long enough to be held apart.
        progress_.runLong([&sum, order] {
            sum.set_size(order, order);
            for (arma::uword column = 0; column < order; ++column) {
                std::fill_n(sum.colptr(column), column, 0.0);
                sum(column, column) = 1;
            }
        });
        arma::mat slice;
        const auto addRows = [&](const arma::uvec& rows, double weight) {
            for (arma::uword first = 0; first < rows.n_elem; first += hessianSliceRows) {
                progress_.pulse();
                const arma::uvec sliced =
                    rows.subvec(first, std::min(first + hessianSliceRows, rows.n_elem) - 1);
                // A slice of rows that follow one another, as all do while every row is inside the margin,
                // is read in place.
                if (sliced.back() - sliced.front() + 1 == sliced.n_elem) {
                    addCrossProducts(signedRows_, sliced.front(), sliced.n_elem, weight * nu_, sum,
                                     progress_);
                    continue;
                }
                slice = signedRows_.rows(sliced);
                addCrossProducts(slice, weight * nu_, sum, progress_);
            }
        };
        addRows(arma::find(residuals > 0), 1);
        addRows(arma::find(residuals == 0), 0.5);
    }

    /// The first of the step lengths 1, 1/2, 1/4, ... that lowers the objective enough. It ends at 0 at
    /// worst.
    double armijo(const arma::vec& point, const arma::vec& direction, double gap) const {
        constexpr double sufficientDecrease = 0.05;
        const double start = objf(point);
        double step = 1;
        while (start - objf(point + step * direction) < -sufficientDecrease * step * gap) {
            progress_.pulse();
            step /= 2;
        }
        return step;
    }

private:
    arma::uword width() const { return signedRows_.n_cols - 1; }

    /// The signed rows without their last column, in their memory.
    arma::mat withoutThreshold() const {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-const-cast): read only, as the result is const to callers
        return {const_cast<double*>(signedRows_.memptr()), signedRows_.n_rows, width(), false, true};
    }

    static arma::vec positivePart(const arma::vec& values) {
        return arma::clamp(values, 0, arma::datum::inf);
    }

    arma::mat signedRows_;       ///< label * [row, -1], the positive rows first
    arma::vec thresholdColumn_;  ///< -label, in the same order
    double nu_;
    Progress& progress_;
};

/// Solves H z = -gradient for the Hessian H, whose upper triangle is given; the matrix is used up.
arma::vec newtonDirection(arma::mat& hessian, const arma::vec& gradient, Progress& progress) {
    char upper = 'U';
    auto order = static_cast<arma::blas_int>(hessian.n_rows);
    arma::blas_int info = -1;
    bool finite = false;
    const double size = static_cast<double>(order);
    // Filling in the lower triangle costs as much time as the factor of a small Hessian, and so goes with it.
    largeCall({size * size * size / 3, CallKind::Factorisation}, progress, [&] {
        hessian = arma::symmatu(hessian);
        // The Hessian is positive definite, but with the huge values of a polynomial kernel not so after
        // rounding.
        finite = hessian.is_finite();
        if (finite) arma::lapack::potrf(&upper, &order, hessian.memptr(), &order, &info);
    });
    if (info == 0) {
        const arma::blas_int sides = 1;
        arma::vec direction = -gradient;
        arma::lapack::potrs(&upper, &order, &sides, hessian.memptr(), &order, direction.memptr(), &order,
                            &info);
        return direction;
    }
    if (finite) hessian = arma::symmatl(hessian);  // the lower triangle still holds the Hessian
    return mldivide(hessian, -gradient, progress);
}

}  // namespace

Hyperplane bvak_svmcore(arma::mat rows, const arma::vec& labels, double nu, Progress& progress,
                        const NewtonSettings& settings) {
    if (rows.n_cols == 0) throw std::logic_error("The rows need a last column for the solver.");
    const arma::uword width = rows.n_cols - 1;
    const HingeProblem problem(std::move(rows), labels, nu, progress);
    arma::vec point(width + 1, arma::fill::zeros);
    arma::mat hessian;
    int iteration = 0;
    for (double squaredStep = 1; squaredStep > settings.tol && iteration < settings.maxIter;) {
        ++iteration;
        const arma::vec residuals = problem.residuals(point);
        const arma::vec gradient = problem.gradient(point, residuals);
        if (arma::dot(gradient, gradient) <= settings.tol) break;

        problem.hessian(residuals, hessian);
        progress.pulse();
        const arma::vec direction = newtonDirection(hessian, gradient, progress);
        progress.pulse();
        point += problem.armijo(point, direction, arma::dot(direction, gradient)) * direction;
        squaredStep = arma::dot(direction, direction);
        settings.afterIteration(iteration);
    }
    return {point.head(width), point.back(), iteration};
}

namespace {
constexpr arma::uword mostNuSamples = 200;
}  // namespace

std::optional<arma::uvec> nuSamples(arma::uword samples, Random& random) {
    if (samples <= mostNuSamples) return std::nullopt;
    return random.randperm(samples).head(mostNuSamples);
}

double EstNuLong(const arma::mat& samples, const arma::vec& labels, Random& random) {
    return estimatedNu(samples, labels, nuSamples(samples.n_rows, random));
}

double estimatedNu(const arma::mat& samples, const arma::vec& labels,
                   const std::optional<arma::uvec>& drawn) {
    constexpr int mostIterations = 100;
    constexpr double tolerance = 0.001;

    arma::mat rows = arma::join_rows(samples, -arma::ones(samples.n_rows));
    arma::vec signs = labels;
    if (drawn) {
        rows = rows.rows(*drawn).eval();
        signs = labels(*drawn);
    }
    const Eigenpairs pairs = eig(rows * rows.t());
    const arma::vec& u = pairs.values;
    const arma::vec projections = arma::square(pairs.vectors.t() * signs);

    double lambda = 1;
    for (int count = 1; count < mostIterations; ++count) {
        const arma::vec shifted = u + lambda;
        const double nu1 = arma::accu(lambda / shifted);
        const double pr = arma::accu(u / arma::square(shifted));
        const double ee = arma::accu(u % projections / arma::pow(shifted, 3));
        const double waw = arma::accu(lambda * lambda * projections / arma::square(shifted));
        const double previous = std::exchange(lambda, (nu1 * ee) / (pr * waw));
        if (!std::isfinite(lambda)) break;
        if (std::abs(previous - lambda) <= tolerance) return lambda > 0 ? lambda : 1;
    }
    return 1;
}

}  // namespace brevak::learners
