#include "learners/svm_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/numeric/linear_algebra.h"

namespace brevak::learners {
namespace {

/// A kernel of samples with few features is made in blocks of columns on a thread per free core, and its
/// decision values in blocks of rows, each block one call of the library for each of its products, whose
/// terms it takes whole: each value is summed as in one product of the whole, so that the figures are the
/// same on any count of threads. A block of columns lies together, so that each thread faults in its own
/// pages of a new kernel. From this many features on, a product of few samples splits its terms
/// (`addProduct`), and the kernel goes in blocks of columns on the calling thread, its products in blocks of
/// their own.
constexpr arma::uword leastSplitFeatures = 1024;

/// Of the exponential and the comparisons of a Gaussian value beside its features, or of a power: about so
/// many multiply-adds, for the share of the work in each block.
constexpr double exponentialWork = 20;

/// Kernel columns of wide data are computed in blocks of about this many values, at most 256 columns, and
/// windows repaint between the blocks: a million values, with their products and exponentials, take some tens
/// of milliseconds. A block is also written first as it comes, so that a new kernel's memory is faulted in
/// piece by piece.
constexpr arma::uword blockValues = arma::uword{1} << 20U;
constexpr arma::uword mostBlockColumns = 256;

/// Up to this degree, a polynomial kernel is a sum of matrix products. Beyond it, the products' rounding,
/// which grows with the binomial coefficients, would cost more digits than raising each product.
constexpr double mostProductDegree = 10;

/// Calls `block(first, count)` for consecutive blocks of the columns of `rows` values each, pulsing between
/// them.
void inBlocks(arma::uword rows, arma::uword columns, Progress& progress, const auto& block) {
    const arma::uword width =
        std::clamp<arma::uword>(blockValues / std::max<arma::uword>(rows, 1), 1, mostBlockColumns);
    for (arma::uword first = 0; first < columns; first += width) {
        progress.pulse();
        block(first, std::min(width, columns - first));
    }
}

/// A rectangle of a kernel's values: those of the samples' rows from `firstRow`, `rows` of them, with the
/// columns from `firstColumn`, `columns` of them, at `data`, column by column `order` apart.
struct KernelBlock {
    double* data;
    arma::uword order;
    arma::uword firstRow;
    arma::uword rows;
    arma::uword firstColumn;
    arma::uword columns;

    /// The value of a sample's row and a kernel column, both counted in the whole kernel.
    double* at(arma::uword row, arma::uword column) const {
        return data + (column - firstColumn) * order + (row - firstRow);
    }
    /// Notes in `finite`, where given, which of the block's columns hold only finite values.
    void noteFinite(std::vector<char>* finite) const {
        if (finite == nullptr) return;
        for (arma::uword column = 0; column < columns; ++column) {
            const double* values = data + column * order;
            (*finite)[firstColumn + column] = static_cast<char>(
                std::all_of(values, values + rows, [](double value) { return std::isfinite(value); }));
        }
    }
    void fill(double value) const {
        for (arma::uword column = 0; column < columns; ++column)
            std::fill_n(data + column * order, rows, value);
    }
    /// The block's values += `factor` A B, by one library call: A has a row per sample of the block, from
    /// `a`, with `aOrder` between its columns, and B a column per kernel column.
    void addProduct(double factor, const double* a, arma::uword aOrder, arma::uword depth,
                    const arma::mat& b) const {
        if (depth == 0 || rows == 0 || columns == 0) return;
        const auto m = static_cast<arma::blas_int>(rows);
        const auto n = static_cast<arma::blas_int>(columns);
        const auto k = static_cast<arma::blas_int>(depth);
        const auto lda = static_cast<arma::blas_int>(aOrder);
        const auto ldc = static_cast<arma::blas_int>(order);
        const double keep = 1;
        arma::blas::gemm("N", "N", &m, &n, &k, &factor, a, &lda, b.colptr(firstColumn), &k, &keep, data,
                         &ldc);
    }
};

/// exp(-mu |a - b|^2) for pairs of `samples` (rows) and `columns`.
///
/// Most pairs come from |a|^2 + |b|^2 - 2 a.b, on data centred first: distances do not change, and the norms,
/// whose rounding the sum keeps, shrink to the data's spread. That sum is off by at most a few roundings of
/// the two norms, which change the value by mu times as much, relatively. The pair's distance is summed
/// feature by feature from the given data instead where it is within that rounding of 0 (equal samples then
/// give 1), and where the rounding could be felt in the value (norms large beside 1 / mu) unless the value
/// surely underflows. These are the close pairs: few beside all.
class GaussianPairs {
public:
    GaussianPairs(const arma::mat& samples, const arma::mat& columns, double mu)
        : columns_(columns),
          mu_(mu),
          centre_(arma::mean(samples, 0)),
          centredSamples_(samples.each_row() - centre_),
          centredColumns_(columns.each_col() - centre_.t()),
          sampleNorms_(arma::sum(arma::square(centredSamples_), 1)),
          columnNorms_(arma::sum(arma::square(centredColumns_), 0)),
          // A bound on the sum's rounding, per unit of the two norms: each norm and the product carry at
          // most one rounding per feature, and the centring and the sum two more; twice that, for safety.
          rounding_(static_cast<double>(2 * samples.n_cols + 2) * std::numeric_limits<double>::epsilon()),
          closeNorms_(mu > 0 ? unfelt / (mu * rounding_) : arma::datum::inf),
          samplesByColumn_(samples.t()) {}

    /// The block's values, from products by one library call.
    void values(const KernelBlock& block) const {
        block.fill(0);
        block.addProduct(-2, centredSamples_.colptr(0) + block.firstRow, centredSamples_.n_rows,
                         centredSamples_.n_cols, centredColumns_);
        fromProducts(block);
    }

    /// The block's values from the products -2 a.b that it holds.
    void fromProducts(const KernelBlock& block) const {
        const arma::uword features = samplesByColumn_.n_rows;
        for (arma::uword column = block.firstColumn; column < block.firstColumn + block.columns; ++column) {
            const double* b = columns_.colptr(column);
            for (arma::uword row = block.firstRow; row < block.firstRow + block.rows; ++row) {
                double& value = *block.at(row, column);
                const double norms = sampleNorms_[row] + columnNorms_[column];
                double distance = value + norms;
                const double error = rounding_ * norms;
                if (distance < error || (norms > closeNorms_ && mu_ * (distance - error) < underflow)) {
                    const double* a = samplesByColumn_.colptr(row);
                    distance = 0;
                    for (arma::uword feature = 0; feature < features; ++feature) {
                        const double difference = a[feature] - b[feature];
                        distance += difference * difference;
                    }
                }
                value = std::exp(-mu_ * (distance < 0 ? 0 : distance));
            }
        }
    }

    const arma::mat& centredSamples() const { return centredSamples_; }
    const arma::mat& centredColumns() const { return centredColumns_; }

private:
    // The most that the bound may change a value, relatively, half of it left to the rounding of exp and of
    // the direct sums; and the exponent beyond which exp gives 0.
    static constexpr double unfelt = 1e-12;
    static constexpr double underflow = 746;

    const arma::mat& columns_;
    double mu_;
    arma::rowvec centre_;
    arma::mat centredSamples_;
    arma::mat centredColumns_;
    arma::vec sampleNorms_;
    arma::rowvec columnNorms_;
    double rounding_;
    double closeNorms_;
    arma::mat samplesByColumn_;  ///< each sample's features side by side
};

void gaussian(arma::mat& values, arma::uword kernelColumns, std::vector<char>* finite,
              const arma::mat& samples, const arma::mat& columns, double mu, Progress& progress) {
    if (samples.n_rows == 0 || columns.n_cols == 0) return;
    const GaussianPairs pairs(samples, columns, mu);
    if (samples.n_cols >= leastSplitFeatures) {
        inBlocks(samples.n_rows, columns.n_cols, progress, [&](arma::uword first, arma::uword count) {
            values.cols(first, first + count - 1).zeros();
            addProduct(values, -2, pairs.centredSamples(), pairs.centredColumns(), first, count);
            const KernelBlock block{values.colptr(first), values.n_rows, 0, values.n_rows, first, count};
            pairs.fromProducts(block);
            block.noteFinite(finite);
        });
        return;
    }
    const double work = static_cast<double>(samples.n_rows) * static_cast<double>(kernelColumns) *
                        (static_cast<double>(samples.n_cols) + exponentialWork);
    inBlocksOfItems(kernelColumns, work, 16, progress, [&](arma::uword first, arma::uword count) {
        const KernelBlock block{values.colptr(first), values.n_rows, 0, values.n_rows, first, count};
        pairs.values(block);
        block.noteFinite(finite);
    });
}

/// Whether a polynomial of this degree is a sum of matrix products.
bool wholeDegree(double degree) {
    return degree >= 0 && degree <= mostProductDegree && degree == std::floor(degree);
}

/// The sum over the features of (a b + 1)^degree, expanded by the binomial theorem: the term of power k is
/// (degree choose k) times the product of the k-th powers of the samples and of the columns. Each power is
/// one pass over the values.
void wholePolynomial(arma::mat& values, arma::uword kernelColumns, std::vector<char>* finite,
                     const arma::mat& samples, const arma::mat& columns, int degree, Progress& progress) {
    const auto features = static_cast<double>(samples.n_cols);
    const bool wide = samples.n_cols >= leastSplitFeatures;
    const double work =
        static_cast<double>(samples.n_rows) * static_cast<double>(kernelColumns) * (features + 1);
    arma::mat samplePowers = samples;
    arma::mat columnPowers = columns;
    double coefficient = 1;
    // Blocks of wide data are filled in a pass of their own; others as their first power is added.
    for (int power = wide ? 0 : std::min(degree, 1); power <= degree; ++power) {
        if (power > 0) coefficient = coefficient * (degree - power + 1) / power;
        if (power > 1) {
            samplePowers %= samples;
            columnPowers %= columns;
        }
        if (wide) {
            inBlocks(samples.n_rows, kernelColumns, progress, [&](arma::uword first, arma::uword count) {
                if (power == 0) values.cols(first, first + count - 1).fill(features);
                if (power > 0) addProduct(values, coefficient, samplePowers, columnPowers, first, count);
                if (power == degree)
                    KernelBlock{values.colptr(first), values.n_rows, 0, values.n_rows, first, count}
                        .noteFinite(finite);
            });
            continue;
        }
        inBlocksOfItems(kernelColumns, work, 16, progress, [&](arma::uword first, arma::uword count) {
            const KernelBlock block{values.colptr(first), values.n_rows, 0, values.n_rows, first, count};
            if (power <= 1) block.fill(features);
            if (power > 0)
                block.addProduct(coefficient, samplePowers.memptr(), samples.n_rows, samples.n_cols,
                                 columnPowers);
            if (power == degree) block.noteFinite(finite);
        });
    }
}

/// The sum over the features of (a b + 1)^degree, each power raised by itself.
void raisedPolynomial(const KernelBlock& block, const arma::mat& samples, const arma::mat& columns,
                      double degree) {
    block.fill(0);
    for (arma::uword column = block.firstColumn; column < block.firstColumn + block.columns; ++column) {
        double* sums = block.at(block.firstRow, column);
        for (arma::uword feature = 0; feature < samples.n_cols; ++feature) {
            const double* values = samples.colptr(feature) + block.firstRow;
            const double factor = columns(feature, column);
            for (arma::uword row = 0; row < block.rows; ++row)
                sums[row] += std::pow(values[row] * factor + 1, degree);
        }
    }
}

void polynomial(arma::mat& values, arma::uword kernelColumns, std::vector<char>* finite,
                const arma::mat& samples, const arma::mat& columns, double degree, Progress& progress) {
    if (wholeDegree(degree))
        return wholePolynomial(values, kernelColumns, finite, samples, columns, static_cast<int>(degree),
                               progress);
    const double work = static_cast<double>(samples.n_rows) * static_cast<double>(kernelColumns) *
                        static_cast<double>(samples.n_cols) * exponentialWork;
    inBlocksOfItems(kernelColumns, work, 16, progress, [&](arma::uword first, arma::uword count) {
        const KernelBlock block{values.colptr(first), values.n_rows, 0, values.n_rows, first, count};
        raisedPolynomial(block, samples, columns, degree);
        block.noteFinite(finite);
    });
}

/// The kernel of `samples` with `columns` into the first columns of `values`, which has a row per sample;
/// `finite`, where given, is told of each of its columns whether it holds only finite values, as each block
/// is made.
void kernelInto(arma::mat& values, const arma::mat& samples, const arma::mat& columns, Kernel kernel,
                Progress& progress, std::vector<char>* finite = nullptr) {
    if (samples.n_cols >= leastSplitFeatures && values.n_cols != columns.n_cols) {
        // Their products in blocks of their own write whole matrices: a kernel of few samples is copied.
        arma::mat own(samples.n_rows, columns.n_cols, arma::fill::none);
        kernelInto(own, samples, columns, kernel, progress, finite);
        values.head_cols(own.n_cols) = own;
        return;
    }
    if (kernel.code == KernelCode::Gaussian)
        return gaussian(values, columns.n_cols, finite, samples, columns, kernel.mu, progress);
    if (kernel.code == KernelCode::Polynomial)
        return polynomial(values, columns.n_cols, finite, samples, columns, kernel.mu, progress);
    throw std::logic_error("The kernel must be polynomial or Gaussian.");
}

/// Whether the samples are the columns, whose Gaussian kernel is symmetric with 1 on its diagonal.
bool sameAsColumns(const arma::mat& samples, const arma::mat& columns) {
    return arma::size(samples) == arma::size(columns.t()) &&
           arma::all(arma::vectorise(samples.t() == columns));
}

/// The powers of `columns` from 1 to `degree`, and the binomial coefficients of their terms.
struct ColumnPowers {
    std::vector<arma::mat> powers;
    std::vector<double> coefficients;
};

ColumnPowers columnPowers(const arma::mat& columns, int degree) {
    ColumnPowers terms;
    double coefficient = 1;
    for (int power = 1; power <= degree; ++power) {
        coefficient = coefficient * (degree - power + 1) / power;
        terms.coefficients.push_back(coefficient);
        terms.powers.push_back(power == 1 ? columns : arma::mat(terms.powers.back() % columns));
    }
    return terms;
}

}  // namespace

arma::mat svmkernel(const arma::mat& samples, const arma::mat& columns, Kernel kernel, Progress& progress) {
    if (samples.n_cols != columns.n_rows) throw std::logic_error("non-compatible sizes");
    if (kernel.code != KernelCode::Gaussian && kernel.code != KernelCode::Polynomial)
        throw std::logic_error("The kernel must be polynomial or Gaussian.");
    arma::mat values(samples.n_rows, columns.n_cols, arma::fill::none);
    kernelInto(values, samples, columns, kernel, progress);
    // The Gaussian kernel of the samples with themselves is symmetric, with 1 on its diagonal.
    if (kernel.code == KernelCode::Gaussian && sameAsColumns(samples, columns)) {
        values = arma::symmatu(values);
        values.diag().ones();
    }
    return values;
}

arma::vec svmdecisions(const arma::mat& samples, const arma::mat& columns, Kernel kernel,
                       const arma::vec& weights, Progress& progress) {
    if (samples.n_cols != columns.n_rows || columns.n_cols != weights.n_elem)
        throw std::logic_error("non-compatible sizes");
    const auto features = static_cast<double>(samples.n_cols);
    const bool whole = kernel.code == KernelCode::Polynomial && wholeDegree(kernel.mu);
    // A single row, or a tiny square, is multiplied another way by the library's one call; the powers of the
    // columns are kept for every block only where they hold fewer values than the kernel.
    if (samples.n_rows <= 4 || columns.n_cols == 0 || samples.n_cols >= leastSplitFeatures ||
        (whole && kernel.mu * features > static_cast<double>(samples.n_rows)) ||
        (kernel.code == KernelCode::Gaussian && sameAsColumns(samples, columns))) {
        const arma::mat values = svmkernel(samples, columns, kernel, progress);
        return samples.n_rows > 4 ? times(values, weights, progress) : arma::vec(values * weights);
    }
    if (kernel.code != KernelCode::Gaussian && kernel.code != KernelCode::Polynomial)
        throw std::logic_error("The kernel must be polynomial or Gaussian.");
    std::optional<GaussianPairs> pairs;
    if (kernel.code == KernelCode::Gaussian) pairs.emplace(samples, columns, kernel.mu);
    const ColumnPowers terms = whole ? columnPowers(columns, static_cast<int>(kernel.mu)) : ColumnPowers{};
    const double valueWork = kernel.code == KernelCode::Gaussian ? features + exponentialWork
                             : whole                             ? kernel.mu * features + 1
                                                                 : features * exponentialWork;
    const arma::uword order = columns.n_cols;
    arma::vec decisions(samples.n_rows, arma::fill::none);
    inBlocksOfItems(samples.n_rows,
                    static_cast<double>(samples.n_rows) * static_cast<double>(order) * (valueWork + 1), 16,
                    progress, [&](arma::uword first, arma::uword count) {
                        arma::mat values(count, order, arma::fill::none);
                        const KernelBlock block{values.memptr(), count, first, count, 0, order};
                        if (pairs) {
                            pairs->values(block);
                        } else if (whole) {
                            block.fill(features);
                            const arma::mat rows = samples.rows(first, first + count - 1);
                            arma::mat powers = rows;
                            for (std::size_t term = 0; term < terms.powers.size(); ++term) {
                                if (term > 0) powers %= rows;
                                block.addProduct(terms.coefficients[term], powers.memptr(), count,
                                                 samples.n_cols, terms.powers[term]);
                            }
                        } else {
                            raisedPolynomial(block, samples, columns, kernel.mu);
                        }
                        const auto rows = static_cast<arma::blas_int>(count);
                        const auto width = static_cast<arma::blas_int>(order);
                        const arma::blas_int step = 1;
                        const double one = 1;
                        const double none = 0;
                        arma::blas::gemv("N", &rows, &width, &one, values.memptr(), &rows, weights.memptr(),
                                         &step, &none, decisions.memptr() + first, &step);
                    });
    return decisions;
}

ReducedKernel bvak_svmkernel(const arma::mat& samples, double fraction, Kernel kernel, Random& random,
                             Progress& progress) {
    if (kernel.code != KernelCode::Gaussian && kernel.code != KernelCode::Polynomial)
        throw std::logic_error("The kernel must be polynomial or Gaussian.");
    return reducedKernel(samples, reducedRows(samples.n_rows, fraction, random), kernel, progress);
}

arma::uvec reducedRows(arma::uword samples, double fraction, Random& random) {
    const auto count = static_cast<arma::uword>(fraction * static_cast<double>(samples));
    return random.randperm(samples).head(count);
}

ReducedKernel reducedKernel(const arma::mat& samples, const arma::uvec& drawn, Kernel kernel,
                            Progress& progress) {
    if (kernel.code != KernelCode::Gaussian && kernel.code != KernelCode::Polynomial)
        throw std::logic_error("The kernel must be polynomial or Gaussian.");
    const arma::uword count = drawn.n_elem;
    arma::mat reducedSet = samples.rows(drawn).t();
    arma::mat values(samples.n_rows, count + 1, arma::fill::none);
    std::vector<char> finite(count, 1);
    kernelInto(values, samples, reducedSet, kernel, progress, &finite);
    return {std::move(values), std::move(reducedSet),
            std::ranges::all_of(finite, [](char column) { return column != 0; })};
}

}  // namespace brevak::learners
