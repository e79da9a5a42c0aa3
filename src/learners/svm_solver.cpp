#include "learners/svm_solver.h"

#include "platform/numeric/linear_algebra.h"

namespace brevak::learners {
namespace {

/// The training problem over the point u = [w; gamma].
class HingeProblem {
public:
    HingeProblem(const arma::mat& rows, const arma::vec& labels, double nu, Progress& progress) : nu_(nu) {
        const arma::uvec order = arma::join_cols(arma::find(labels == 1), arma::find(labels == -1));
        const arma::vec signs = labels(order);
        signedRows_.set_size(order.n_elem, rows.n_cols + 1);
        for (arma::uword column = 0; column < rows.n_cols; ++column) {
            progress.pulse();
            signedRows_.col(column) = rows.unsafe_col(column).elem(order) % signs;
        }
        signedRows_.tail_cols(1) = -signs;
    }

    arma::vec residuals(const arma::vec& point) const { return 1 - signedRows_ * point; }

    double objf(const arma::vec& point) const {
        const arma::vec losses = positivePart(residuals(point));
        return (nu_ * arma::dot(losses, losses) + arma::dot(point, point)) / 2;
    }

    arma::vec gradient(const arma::vec& point, const arma::vec& residuals) const {
        return point - nu_ * (signedRows_.t() * positivePart(residuals));
    }

    /// A row inside the margin counts fully, one on it half. Summed in slices, between which windows repaint.
    arma::mat hessian(const arma::vec& residuals, Progress& progress) const {
        constexpr arma::uword sliceRows = 512;
        arma::mat hessian = arma::eye(signedRows_.n_cols, signedRows_.n_cols);
        const auto addRows = [&](const arma::uvec& rows, double weight) {
            for (arma::uword first = 0; first < rows.n_elem; first += sliceRows) {
                progress.pulse();
                const arma::mat slice =
                    signedRows_.rows(rows.subvec(first, std::min(first + sliceRows, rows.n_elem) - 1));
                hessian += weight * nu_ * slice.t() * slice;
            }
        };
        addRows(arma::find(residuals > 0), 1);
        addRows(arma::find(residuals == 0), 0.5);
        return hessian;
    }

    /// The first of the step lengths 1, 1/2, 1/4, ... that lowers the objective enough. It ends at 0 at
    /// worst.
    double armijo(const arma::vec& point, const arma::vec& direction, double gap, Progress& progress) const {
        constexpr double sufficientDecrease = 0.05;
        const double start = objf(point);
        double step = 1;
        while (start - objf(point + step * direction) < -sufficientDecrease * step * gap) {
            progress.pulse();
            step /= 2;
        }
        return step;
    }

private:
    static arma::vec positivePart(const arma::vec& values) {
        return arma::clamp(values, 0, arma::datum::inf);
    }

    arma::mat signedRows_;  ///< label * [row, -1], the positive rows first
    double nu_;
};

arma::vec newtonDirection(const arma::mat& hessian, const arma::vec& gradient) {
    // The Hessian is positive definite, but with the huge values of a polynomial kernel not so after
    // rounding.
    arma::mat factor;
    if (!hessian.is_finite() || !arma::chol(factor, hessian)) return mldivide(hessian, -gradient);
    const arma::vec half = arma::solve(arma::trimatl(factor.t()), -gradient, arma::solve_opts::fast);
    return arma::solve(arma::trimatu(factor), half, arma::solve_opts::fast);
}

}  // namespace

Hyperplane bvak_svmcore(const arma::mat& rows, const arma::vec& labels, double nu, Progress& progress,
                        const NewtonSettings& settings) {
    const HingeProblem problem(rows, labels, nu, progress);
    arma::vec point(rows.n_cols + 1, arma::fill::zeros);
    int iteration = 0;
    for (double squaredStep = 1; squaredStep > settings.tol && iteration < settings.maxIter;) {
        ++iteration;
        const arma::vec residuals = problem.residuals(point);
        const arma::vec gradient = problem.gradient(point, residuals);
        if (arma::dot(gradient, gradient) <= settings.tol) break;

        const arma::mat hessian = problem.hessian(residuals, progress);
        progress.pulse();
        const arma::vec direction = newtonDirection(hessian, gradient);
        progress.pulse();
        point += problem.armijo(point, direction, arma::dot(direction, gradient), progress) * direction;
        squaredStep = arma::dot(direction, direction);
    }
    return {point.head(rows.n_cols), point.back(), iteration};
}

double EstNuLong(const arma::mat& samples, const arma::vec& labels, Random& random) {
    constexpr arma::uword mostSamples = 200;
    constexpr int mostIterations = 100;
    constexpr double tolerance = 0.001;

    arma::mat rows = arma::join_rows(samples, -arma::ones(samples.n_rows));
    arma::vec signs = labels;
    if (samples.n_rows > mostSamples) {
        const arma::uvec drawn = random.randperm(samples.n_rows).head(mostSamples);
        rows = rows.rows(drawn).eval();
        signs = labels(drawn);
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
