#include "projection/nlda.h"

#include <atomic>
#include <iostream>
#include <string>
#include <utility>

#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/measures.h"
#include "shell/data/label_groups.h"
#include "shell/data/samples.h"

// The scatter matrices are never formed, as that would square their condition. With W = R'R within the
// classes and B = MM' between them, a direction d = inv(R) y of unit y scores |G'y|^2, where G = inv(R)'M,
// and it is orthogonal to an earlier vector e when y is orthogonal to inv(R)'e. So each step takes the
// leading left singular vector of G, and then projects that constraint out of G.

namespace brevak::projection {
namespace {

template <class Failure = Refusal>
[[noreturn]] void fail(const std::string& reason) {
    throw Failure("Output discrim_val of nlda was not assigned: " + reason);
}

/// The upper triangular R with R'R = A'A, for a matrix A that is at least as tall as wide. Armadillo's own QR
/// would take as long again to form Q.
arma::mat triangularRoot(arma::mat a, Progress& progress = Progress::none()) {
    constexpr arma::blas_int blockSize = 64;
    auto rows = static_cast<arma::blas_int>(a.n_rows);
    auto columns = static_cast<arma::blas_int>(a.n_cols);
    arma::blas_int workSize = blockSize * columns;
    arma::blas_int info = 0;
    arma::vec tau(a.n_cols);
    arma::vec work(workSize);
    largeCall({static_cast<double>(a.n_elem) * static_cast<double>(a.n_cols), CallKind::Factorisation},
              progress, [&] {
                  arma::lapack::geqrf(&rows, &columns, a.memptr(), &rows, tau.memptr(), work.memptr(),
                                      &workSize, &info);
              });
    return arma::trimatu(a.head_rows(a.n_cols));
}

struct Scatter {
    arma::mat within;   ///< each sample less the mean of its class
    arma::mat between;  ///< M, with at most as many columns as rows
};

/// The columns of `block`, which begin at column `first` of the samples, into `scatter`. Each class's values
/// of a column are gathered in their order and averaged as a copy of the class's rows would be.
void scatterColumns(const arma::mat& block, arma::uword first, const std::vector<LabelGroup>& classes,
                    Scatter& scatter) {
    const arma::rowvec mean = columnMeans(block);
    arma::vec members;
    for (std::size_t c = 0; c < classes.size(); ++c) {
        const arma::uvec& rows = classes[c].rows;
        members.set_size(rows.n_elem);
        for (arma::uword j = 0; j < block.n_cols; ++j) {
            const double* column = block.colptr(j);
            for (arma::uword i = 0; i < rows.n_elem; ++i) members[i] = column[rows[i]];
            const double classMean = columnMeans(members)[0];
            double* within = scatter.within.colptr(first + j);
            for (arma::uword i = 0; i < rows.n_elem; ++i) within[rows[i]] = members[i] - classMean;
            scatter.between(first + j, c) = std::sqrt(rows.n_elem) * (classMean - mean[j]);
        }
    }
}

/// The scatter of `inputs`, read in place, or nothing when a value is not finite. Each column's means and
/// differences follow its own values alone, so it goes in blocks of columns on the free cores, with the
/// figures of one thread.
std::optional<Scatter> scatterOf(const arma::mat& inputs, const std::vector<LabelGroup>& classes,
                                 Progress& progress) {
    // Not filled first: the blocks write every value, and fault in its pages on their own threads.
    Scatter scatter{arma::mat(arma::size(inputs), arma::fill::none),
                    arma::mat(inputs.n_cols, classes.size())};
    std::atomic<bool> finite = true;
    // A value read costs about as long as 16 multiply-adds of a large product, and each is read a few times.
    constexpr double multiplyAddsPerValue = 16;
    const double work = multiplyAddsPerValue * static_cast<double>(inputs.n_elem);
    inBlocksOfItems(inputs.n_cols, work, 16, progress, [&](arma::uword first, arma::uword count) {
        const arma::mat block(const_cast<double*>(inputs.colptr(first)), inputs.n_rows, count, false, true);
        if (block.is_finite())
            scatterColumns(block, first, classes, scatter);
        else
            finite = false;
    });
    if (!finite) return std::nullopt;
    if (classes.size() > inputs.n_cols) scatter.between = triangularRoot(scatter.between.t()).t();
    return scatter;
}

/// inv(R). Fails when only rounding is left of a variable once those before it are accounted for.
arma::mat whiteningOf(arma::mat within, Progress& progress) {
    if (within.n_rows <= within.n_cols)
        fail<SingularScatter>("there are too few samples for so many variables.");
    const double samples = static_cast<double>(within.n_rows);
    // Factored in place: a copy of large data takes a while of its own.
    const arma::mat root = triangularFactor(std::move(within), progress);
    const arma::vec lengths = arma::sqrt(arma::sum(arma::square(root), 0)).t();
    const arma::vec rounding = samples * arma::datum::eps * lengths;
    if (!arma::all(arma::abs(root.diag()) > rounding)) {
        fail<SingularScatter>("the scatter within the classes is singular.");
    }
    const auto size = static_cast<double>(root.n_cols);
    arma::mat inverse;
    largeCall({size * size * size / 3, CallKind::Factorisation}, progress,
              [&] { inverse = arma::inv(arma::trimatu(root)); });
    return inverse;
}

/// A growing set of orthonormal vectors, whose products with a vector the team splits.
class Constraints {
public:
    Constraints(arma::uword dimension, StepTeam& team)
        : vectors_(dimension, dimension), coverage_(dimension, arma::fill::zeros), team_(team) {}

    /// The part of `vector` that is orthogonal to them all. The second pass removes the rounding of the
    /// first.
    arma::vec freePartOf(arma::vec vector) const {
        if (vectors_.count() == 0) return vector;
        for (int pass = 0; pass < 2; ++pass) subtractCombination(vector, coefficients(vector));
        return vector;
    }

    /// Some unit vector orthogonal to them all: the free part of the axis that they cover least.
    arma::vec anyFreeDirection() const {
        const arma::uword least = arma::index_min(coverage_);
        arma::vec axis(coverage_.n_elem);
        axis(least) = 1;
        if (vectors_.count() == 0) return axis;
        // The first pass as `freePartOf` makes it, but for the vectors' products with the axis, which are
        // their row.
        subtractCombination(axis, vectors_.matrix().row(least).head(vectors_.count()).t());
        subtractCombination(axis, coefficients(axis));
        return arma::normalise(axis);
    }

    /// Adds the direction that is new in `vector`, and returns it.
    arma::vec add(const arma::vec& vector) {
        const arma::vec direction = arma::normalise(freePartOf(vector));
        vectors_.add(direction);
        coverage_ += arma::square(direction);
        return direction;
    }

private:
    /// The vectors' products with `vector`.
    arma::vec coefficients(const arma::vec& vector) const {
        return team_.times("T", vectors_.matrix(), vectors_.count(), vector);
    }
    /// Takes the sum of the vectors, each times its coefficient, from `from`, as `from -= A * x` does.
    void subtractCombination(arma::vec& from, const arma::vec& coefficients) const {
        team_.subtractProduct(from, vectors_, coefficients);
    }

    GrowingColumns vectors_;
    arma::vec coverage_;  ///< the sum of the squares of each row of the vectors
    StepTeam& team_;
};

Discriminants deflate(arma::mat whitening, const arma::mat& between, arma::uword count, Progress& progress) {
    arma::mat g = whitening.t() * between;
    const double negligible = static_cast<double>(g.n_rows) * arma::datum::eps * arma::norm(g, "fro");
    // Each step's products with the whitening and with the vectors so far, up to 6 n^2 multiply-adds for n
    // variables, go in blocks on one team of threads for all the steps: a step is too short for threads of
    // its own, and follows the one before. The whitening is upper triangular, and its blocks read only the
    // triangle.
    const double order = static_cast<double>(g.n_rows);
    StepTeam team(std::min(static_cast<double>(count), order) * 6 * order * order, progress);
    const UpperTriangle triangle(std::move(whitening));
    Constraints constraints(g.n_rows, team);
    Discriminants found{arma::rowvec(count), arma::mat(g.n_rows, count)};
    for (arma::uword k = 0; k < count; ++k) {
        progress.pulse();
        // A free part is no longer than its vector but for a rounding of under 4 n^2 eps of its length: so a
        // direction that is negligible by that margin is left out, as its free part would be, without working
        // that out. Once the differences of the classes are spent, that is nearly every step. The leading
        // direction, G times a unit vector, is no longer than G's Frobenius norm but for roundings of a few
        // eps for each of G's columns, far within `bound`: where even the norm is negligible, so is the
        // direction, which is then not worked out either.
        const double margin = 1 + 4 * order * order * arma::datum::eps;
        const double bound = 1 + 256 * static_cast<double>(g.n_cols + 1) * arma::datum::eps;
        arma::vec y;
        if (!(arma::norm(g, "fro") * bound * margin <= negligible)) {
            const arma::vec leading = g * eig(g.t() * g).vectors.col(0);
            if (arma::norm(leading) * margin > negligible) y = constraints.freePartOf(leading);
        }
        if (!y.is_empty() && arma::norm(y) > negligible) {
            found.discrim_val(k) = arma::dot(y, y);
        } else {
            y = constraints.anyFreeDirection();  // no direction is left that separates anything
        }
        found.discrim_vec.col(k) = arma::normalise(team.upperTimes("N", triangle, y));

        const arma::vec constraint =
            constraints.add(team.upperTimes("T", triangle, found.discrim_vec.col(k)));
        g -= constraint * (constraint.t() * g);
    }
    makeLargestEntriesPositive(found.discrim_vec);
    return found;
}

}  // namespace

Discriminants nlda(const arma::mat& sample, std::optional<arma::uword> discrim_vec_n, Progress& progress) {
    const std::vector<LabelGroup> classes = groupByLabel(targetsOf(sample));
    if (classes.size() < 2) {
        std::cout << "Error: initial training data set contains only one class data!!" << std::endl;
        fail("the data contain only one class.");
    }
    if (sample.n_cols < 2) fail("the data contain no variables.");
    // Read in place: a copy of 20,000 x 1,000 took a while of its own.
    const InputColumns inputs(sample);
    std::optional<Scatter> scatter = scatterOf(inputs, classes, progress);
    if (!scatter) fail("the data contain values that are not finite.");
    return deflate(whiteningOf(std::move(scatter->within), progress), scatter->between,
                   discrim_vec_n.value_or(inputs.matrix().n_cols), progress);
}

}  // namespace brevak::projection
