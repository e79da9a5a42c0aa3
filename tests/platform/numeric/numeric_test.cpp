#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/numeric/covariance.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/measures.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/random.h"
#include "support/busy_cores.h"
#include "support/fixtures.h"

namespace brevak {
namespace {

using test::near;
using testing::ElementsAre;
const double nan = arma::datum::nan;

std::vector<arma::uword> listed(const arma::uvec& indices) {
    return {indices.begin(), indices.end()};
}

TEST(Ordering, SortsStablyWithNaNLastInBothDirections) {
    const arma::vec values{2, nan, 1, 2, -arma::datum::inf};
    EXPECT_THAT(listed(sortOrder(values)), ElementsAre(4, 2, 0, 3, 1));
    EXPECT_THAT(listed(sortOrder(values, SortDirection::Descending)), ElementsAre(0, 3, 2, 4, 1));
}

TEST(Ordering, TheSmallestComeAsTheSortPutsThem) {
    // Many ties, signed zeros and NaN, so that a selection that is not stable shows.
    arma::vec values = arma::floor(arma::linspace(0, 7.5, 300) % arma::sin(arma::regspace(0, 299)));
    values(arma::regspace<arma::uvec>(0, 17, 299)).fill(nan);
    values(arma::regspace<arma::uvec>(5, 23, 299)).fill(-0.0);
    const arma::uvec sorted = sortOrder(values);
    for (const arma::uword count : {0, 1, 7, 150, 290, 300})
        EXPECT_TRUE(arma::all(smallestFirst(values, count) == sorted.head(count))) << count;
    EXPECT_THROW(smallestFirst(values, 301), std::logic_error);
}

/// Gives the draws it is handed, in turn.
class ScriptedDraws : public Random {
public:
    explicit ScriptedDraws(arma::vec draws) : draws_(std::move(draws)) {}
    double rand() override { return draws_[next_++ % draws_.n_elem]; }

private:
    arma::vec draws_;
    arma::uword next_ = 0;
};

// A random order is the stable sort of its draws, whatever they are: ties, signed zeros, NaN, and draws
// outside 0 to 1 that a scripted source gives, as well as many ordinary ones.
TEST(Ordering, ARandomOrderIsTheStableSortOfItsDraws) {
    const double inf = arma::datum::inf;
    const arma::vec odd{0.5, nan, -0.0, 0.25, 0, 1, 0.5, -2, inf, 0.999999999, nan, -inf, 0.25, 3, 1e-300};
    EXPECT_TRUE(arma::all(ScriptedDraws(odd).randperm(odd.n_elem) == sortOrder(odd)));
    const arma::vec clustered = arma::floor(Random(2).uniformMatrix(20'000, 1) * 50) / 50;
    EXPECT_TRUE(arma::all(ScriptedDraws(clustered).randperm(clustered.n_elem) == sortOrder(clustered)));
    EXPECT_TRUE(arma::all(Random(3).randperm(300'000) == sortOrder(Random(3).uniformMatrix(300'000, 1))));
    EXPECT_EQ(Random(3).randperm(0).n_elem, 0U);
}

TEST(Ordering, ExtremesSkipNaNAndTakeTheFirstTie) {
    const arma::mat values{{nan, 3, 3}, {1, nan, 0}, {nan, nan, nan}};
    EXPECT_THAT(listed(rowMaximumIndices(values)), ElementsAre(1, 0, 0));
    EXPECT_TRUE(near(columnMinima(values), {1, 3, 0}));
    EXPECT_EQ(maximum(values).index, 3U);
    EXPECT_TRUE(std::isnan(minimum(values.row(2)).value));
    EXPECT_THROW(minimum({}), std::logic_error);

    // Large enough to be taken in blocks of rows, with ties, signed zeros and NaN.
    arma::mat many = arma::floor(3 * Random(8).uniformMatrix(3000, 1500)) - 1;
    many.elem(arma::regspace<arma::uvec>(0, 7, many.n_elem - 1)).fill(nan);
    many.elem(arma::regspace<arma::uvec>(3, 11, many.n_elem - 1)).fill(-0.0);
    many.col(0).fill(nan);
    many.row(5).fill(nan);
    const arma::uvec lowest = rowMinimumIndices(many);
    const arma::uvec highest = rowMaximumIndices(many);
    for (arma::uword row = 0; row < many.n_rows; ++row) {
        ASSERT_EQ(lowest[row], minimum(many.row(row)).index) << row;
        ASSERT_EQ(highest[row], maximum(many.row(row)).index) << row;
    }
}

TEST(LeftDivision, GivesTheBasicSolutionOfAnUnderdeterminedSystem) {
    const arma::mat data = test::example("mackey_glass.txt").head_rows(3);
    const arma::mat x = mldivide(arma::join_rows(arma::ones(3), data.head_cols(4)), data.col(4));
    EXPECT_TRUE(near(x, arma::vec{0, -0.201473, -2.080078, 0, 3.047331}, 1e-6));
    EXPECT_EQ(x[0], 0);
}

TEST(LeftDivision, DropsDependentColumnsAndMarksSingularSystems) {
    EXPECT_TRUE(near(mldivide({{1, 2}, {2, 4}, {3, 6}}, arma::vec{2, 4, 6}), arma::vec{0, 1}));
    EXPECT_TRUE(near(mldivide({{2, 1}, {1, 3}}, arma::vec{4, 7}), arma::vec{1, 2}));
    EXPECT_FALSE(mldivide({{1, 2}, {2, 4}}, arma::vec{1, 1}).is_finite());
    EXPECT_FALSE(mldivide({{1, nan}, {2, 4}, {0, 1}}, arma::vec{1, 1, 1}).is_finite());
}

TEST(LeftDivision, SolvesASquareSystemOfManySidesAndWarnsOfOneNearlySingular) {
    const arma::mat a = Random(1).normalMatrix(300, 300);
    const arma::mat b = Random(2).normalMatrix(300, 200);
    for (const auto& [system, sides, warned] :
         {std::tuple{a, b, false}, {arma::mat{{1, 0}, {0, 1e-17}}, arma::mat{{1, 2}, {1, 0}}, true}}) {
        testing::internal::CaptureStdout();
        const arma::mat x = mldivide(system, sides);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(near(system * x, sides, 1e-10 * arma::abs(x).max()));
        EXPECT_EQ(printed, warned ? "Warning: Matrix is singular to working precision.\n" : "");
    }
}

/// A tall system whose columns differ in scale, so that no two tie for a pivot, and of which `dependent`
/// columns are sums of two others, give or take noise `nearly` as large as the largest column.
arma::mat tallSystem(arma::uword rows, arma::uword columns, arma::uword dependent = 0, double nearly = 0) {
    Random random(3);
    arma::mat a = random.normalMatrix(rows, columns);
    a.each_row() %= arma::linspace<arma::rowvec>(1, 3, columns);
    for (arma::uword column = 0; column < dependent; ++column) {
        a.col(columns - 1 - column) =
            a.col(2 * column) + 0.5 * a.col(2 * column + 1) + 3 * nearly * random.normalMatrix(rows, 1);
    }
    return a;
}

/// Whether two results are the same to the bit, NaN included.
bool sameBits(const arma::mat& first, const arma::mat& second) {
    return first.n_rows == second.n_rows && first.n_cols == second.n_cols &&
           (first.is_empty() ||
            std::memcmp(first.memptr(), second.memptr(), first.n_elem * sizeof(double)) == 0);
}

struct Solved {
    arma::mat x;
    std::string printed;
};

/// The count of threads for the calls in blocks and its limit, as given, for as long as this lives; then
/// those before.
class CoreSettings {
public:
    CoreSettings(int count, LimitedBy limit) : count_(coreCount()), limit_(coreLimit()) {
        setCoreCount(count);
        setCoreLimit(limit);
    }
    ~CoreSettings() {
        setCoreCount(count_);
        setCoreLimit(limit_);
    }
    CoreSettings(const CoreSettings&) = delete;
    CoreSettings& operator=(const CoreSettings&) = delete;

private:
    int count_;
    LimitedBy limit_;
};

/// `call` with `threads` threads for the calls in blocks, as OPENBLAS_NUM_THREADS gives them whatever runs on
/// the cores.
arma::mat onGivenThreads(int threads, const std::function<arma::mat()>& call) {
    const CoreSettings settings(threads, LimitedBy::Nothing);
    arma::mat result = call();
    return result;
}

Solved solvedOn(int threads, const arma::mat& a, const arma::mat& b) {
    testing::internal::CaptureStdout();
    arma::mat x = onGivenThreads(threads, [&] { return mldivide(a, b); });
    return {std::move(x), testing::internal::GetCapturedStdout()};
}

/// Columns that tie for a pivot: `a` with its column 7 copied into the last, and dummy columns of 0 and 1
/// with as many ones each, in the order of the rows or scattered.
arma::mat withTies(arma::mat a) {
    a.col(a.n_cols - 1) = a.col(7);
    for (arma::uword column = 0; column < 4; ++column) {
        a.col(20 + column).zeros();
        a.col(20 + column).rows(column * a.n_rows / 4, (column + 1) * a.n_rows / 4 - 1).ones();
    }
    arma::vec scattered(a.n_rows, arma::fill::zeros);
    scattered(arma::regspace<arma::uvec>(0, 4, a.n_rows - 1)).ones();
    a.col(30) = scattered;
    a.col(31) = arma::shift(scattered, 1);
    return a;
}

TEST(LeastSquares, GivesTheSameBitsOnAnyCountOfThreads) {
    computeOnOneThread();
    const int cores = coreCount();
    const LimitedBy limitedBy = coreLimit();
    const arma::mat sides = Random(4).normalMatrix(6000, 3);
    arma::mat sideOfNaN = sides.head_rows(3000);
    sideOfNaN(1700, 1) = nan;
    arma::mat tallWithNaN = tallSystem(3000, 100);
    tallWithNaN(2900, 7) = nan;
    arma::mat tallWithInfinity = tallSystem(3000, 100);
    tallWithInfinity(10, 0) = arma::datum::inf;

    // 3000 rows of 100 columns make five blocks, and a tree of meetings in which one block waits a level.
    const struct {
        const char* name;
        arma::mat a;
        arma::mat b;
        std::string warning;
    } cases[] = {
        {"full rank, three sides", tallSystem(3000, 100), sides.head_rows(3000), ""},
        // Noise of 1e-13 falls under the tolerance of 3000 rows, not under one of the combined triangle's
        // 100.
        {"rank deficient", tallSystem(3000, 100, 3, 1e-13), sides.head_rows(3000).eval().col(0),
         "Warning: Rank deficient, rank = 97.\n"},
        {"a copy, sums and dummy columns", withTies(tallSystem(6000, 120, 5)), sides,
         "Warning: Rank deficient, rank = 115.\n"},
        {"narrow, with a copy", withTies(tallSystem(60'000, 40)), Random(5).normalMatrix(60'000, 1),
         "Warning: Rank deficient, rank = 39.\n"},
        {"a side of NaN", tallSystem(3000, 100), sideOfNaN, ""},
        {"NaN in the system", tallWithNaN, sides.head_rows(3000), ""},
        {"infinity in the system", tallWithInfinity, sides.head_rows(3000), ""},
        {"too few rows to split", tallSystem(1000, 100), sides.head_rows(1000), ""},
        {"tiny", {{1, 2}, {2, 4.5}, {3, 6}}, arma::vec{2, 4, 6}, ""},
        // Solved by LU.
        {"square", tallSystem(100, 100, 1), sides.head_rows(100),
         "Warning: Matrix is singular to working precision.\n"},
        {"wide", tallSystem(50, 100), sides.head_rows(50), ""},
        {"no columns", arma::mat(3000, 0), sides.head_rows(3000), ""},
        {"no sides", tallSystem(3000, 100), arma::mat(3000, 0), ""},
    };
    for (const auto& [name, a, b, warning] : cases) {
        SCOPED_TRACE(name);
        setCoreCount(1);
        setCoreLimit(LimitedBy::FreeCores);
        const Solved one = solvedOn(1, a, b);
        EXPECT_EQ(one.printed, warning);
        const arma::mat leastNorm = onGivenThreads(1, [&] { return pinvTimes(a, b); });
        for (const int threads : {2, 3, 8}) {
            const Solved split = solvedOn(threads, a, b);
            EXPECT_EQ(split.printed, warning) << threads;
            EXPECT_TRUE(sameBits(split.x, one.x)) << threads;
            EXPECT_TRUE(sameBits(onGivenThreads(threads, [&] { return pinvTimes(a, b); }), leastNorm))
                << threads;
        }
        // Inside a scope of a product that took the library's threads.
        setCoreCount(4);
        setCoreLimit(LimitedBy::Nothing);
        {
            const UsingCores product(1e12);
            EXPECT_TRUE(sameBits(mldivide(a, b), one.x));
            EXPECT_TRUE(sameBits(pinvTimes(a, b), leastNorm));
        }

        // The figures are those of a factorisation of the whole system, but for their last digits, and the
        // dropped columns are exactly 0.
        if (!a.is_finite() || a.is_empty() || b.is_empty()) continue;
        const double largest = arma::abs(arma::mat(one.x).replace(nan, 0)).max();
        EXPECT_TRUE(near(leastNorm, pinv(a) * b, 1e-12 * largest));
        if (warning.empty() && a.n_rows > a.n_cols) {
            EXPECT_TRUE(near(one.x, arma::solve(a, b), 1e-12 * largest));
        }
    }
    setCoreCount(cores);
    setCoreLimit(limitedBy);
}

// A tall system of full rank whose combined triangle is solved unpivoted where it is well conditioned, and
// through its pivots where it is not, as here, with a column a billion times smaller than the others.
TEST(LeastSquares, SolvesASystemFarFromWellConditionedThroughItsPivots) {
    arma::mat a = tallSystem(3000, 100);
    a.col(3) *= 1e-9;
    const arma::mat b = Random(4).normalMatrix(3000, 2);
    const Solved one = solvedOn(1, a, b);
    EXPECT_EQ(one.printed, "");
    EXPECT_TRUE(sameBits(solvedOn(3, a, b).x, one.x));
    const arma::mat scaledBack =
        one.x.each_col() % arma::join_cols(arma::ones(3), arma::vec{1e-9}, arma::ones(96));
    const arma::mat expected = arma::solve(a, b);
    EXPECT_TRUE(
        near(scaledBack,
             arma::mat(expected.each_col() % arma::join_cols(arma::ones(3), arma::vec{1e-9}, arma::ones(96))),
             1e-9));
}

// Where two columns tie within their last bits, the first of them is kept, whatever the library's kernels
// leave in those bits: here the copy's norm is the larger by a few units in the last place, which alone would
// keep the copy.
TEST(LeastSquares, KeepsTheFirstOfColumnsThatTieWithinTheirLastBits) {
    arma::mat a = tallSystem(6000, 40);
    a.col(39) = a.col(5) * (1 + 4 * arma::datum::eps);
    ASSERT_GT(arma::norm(a.col(39)), arma::norm(a.col(5)));
    const Solved solved = solvedOn(1, a, Random(6).normalMatrix(6000, 1));
    EXPECT_EQ(solved.printed, "Warning: Rank deficient, rank = 39.\n");
    EXPECT_NE(solved.x(5, 0), 0);
    EXPECT_EQ(solved.x(39, 0), 0);
}

// A least squares whose count of the free cores must watch them first begins its blocks on the calling thread
// at once, and threads join it for the blocks left once the watch tells: the bits are those of one thread,
// whenever they join. The count is old, and a thread of ours spins, so that the watch cannot be left out.
TEST(LeastSquares, ThreadsThatJoinAfterTheWatchGiveTheBitsOfOneThread) {
    computeOnOneThread();
    const int cores = coreCount();
    const LimitedBy limitedBy = coreLimit();
    arma::mat a = tallSystem(100'000, 60);
    a.col(59) = a.col(3);  // a tie for a pivot, which the count of threads must not break another way
    const arma::mat b = Random(7).normalMatrix(100'000, 2);
    setCoreCount(1);
    const Solved one = solvedOn(1, a, b);
    const arma::mat leastNorm = onGivenThreads(1, [&] { return pinvTimes(a, b); });
    setCoreCount(3);
    setCoreLimit(LimitedBy::FreeCores);
    std::atomic<bool> spinning = true;
    std::jthread spinner([&] {
        while (spinning) {
        }
    });
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        testing::internal::CaptureStdout();
        const arma::mat x = call == 0 ? mldivide(a, b) : pinvTimes(a, b);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), call == 0 ? one.printed : "");
        EXPECT_TRUE(sameBits(x, call == 0 ? one.x : leastNorm));
    }
    spinning = false;
    spinner.join();
    // Its blocks are short, so threads begin on every core at once, and those that other work keeps waiting
    // leave after a block.
    const std::vector<int> allowed = test::allowedCores();
    if (allowed.size() >= 3) {
        const std::vector<int> three(allowed.end() - 3, allowed.end());
        const test::AllowedCores onThree(three);
        const test::Spinners busy({three[1], three[2]});
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(sameBits(mldivide(a, b), one.x));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), one.printed);
    }
    setCoreCount(cores);
    setCoreLimit(limitedBy);
}

TEST(LinearAlgebra, PseudoInverseAndEigenpairs) {
    EXPECT_TRUE(near(pinv(arma::mat{{1, 2}, {2, 4}}), {{0.04, 0.08}, {0.08, 0.16}}));
    const Eigenpairs pairs = eig({{5, -2}, {-2, 2}});
    EXPECT_TRUE(near(pairs.values, arma::vec{6, 1}));
    EXPECT_TRUE(near(pairs.vectors * std::sqrt(5), {{2, 1}, {-1, 2}}));
}

}  // namespace
}  // namespace brevak

extern "C" int openblas_get_num_threads();

namespace brevak {
namespace {

/// The processor that each thread of this process last ran on, by the thread.
std::map<std::string, int> processorsOfThreads() {
    std::map<std::string, int> processors;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(entry.path() / "stat");
        std::string line;
        std::getline(file, line);
        // The fields after the name, which ends with the last parenthesis: the state is the third field,
        // the processor the 39th.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int index = 3; index <= 39 && fields >> field; ++index) {
            if (index == 39) processors[entry.path().filename().string()] = std::stoi(field);
        }
    }
    return processors;
}

TEST(LinearAlgebra, TheLibrarysThreadsBeginOnCoresOfTheirOwn) {
    computeOnOneThread();
    const std::vector<int> allowed = test::allowedCores();
    if (allowed.size() < 3) GTEST_SKIP() << "This needs three cores.";
    const std::vector<int> three(allowed.end() - 3, allowed.end());
    const test::AllowedCores onThree(three);
    const CoreSettings settings(3, LimitedBy::Nothing);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A team of threads ends the library's, which the product's scope then begins anew.
        { const StepTeam team(1e10); }
        const UsingCores product(1e10);
        ASSERT_EQ(openblas_get_num_threads(), 3);
        // The thread of control and the library's two others, each on a core of the three. A thread moved
        // there shows its core once it has run on it, which other work on the cores may put off for a few
        // milliseconds; without the move, two of them share a core for tens of milliseconds.
        std::set<int> processors;
        for (int look = 0; look < 10 && processors.size() < 3; ++look) {
            if (look > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            processors.clear();
            for (const auto& [thread, processor] : processorsOfThreads()) processors.insert(processor);
        }
        EXPECT_EQ(processors.size(), 3);
    }
}

TEST(LinearAlgebra, UsesTheCoresOnlyInsideScopesOfLargeWork) {
    computeOnOneThread();
    // Whatever the environment says and whatever else runs.
    const CoreSettings settings(4, LimitedBy::Nothing);
    constexpr double productWork = UsingCores::leastWork(CallKind::Product);
    EXPECT_EQ(openblas_get_num_threads(), 1);
    {
        const UsingCores small(productWork / 2);
        EXPECT_EQ(openblas_get_num_threads(), 1);
        // A factorisation of as much work as the least product that gains.
        const UsingCores factorisation({productWork, CallKind::Factorisation});
        EXPECT_EQ(openblas_get_num_threads(), 1);
        const UsingCores large(productWork);
        EXPECT_EQ(openblas_get_num_threads(), 4);
        { const UsingCores nested(productWork); }
        EXPECT_EQ(openblas_get_num_threads(), 4);
    }
    EXPECT_EQ(openblas_get_num_threads(), 1);

    // A decomposition keeps to one thread, even inside a product that took threads, whether the count is
    // given or free: so its figures are those of one thread.
    for (const LimitedBy limitedBy : {LimitedBy::Nothing, LimitedBy::FreeCores}) {
        const UsingCores product(productWork);
        setCoreLimit(limitedBy);
        for (const CallKind kind : {CallKind::Factorisation, CallKind::SingularValues}) {
            {
                const UsingCores decomposition({1e12, kind});
                EXPECT_EQ(openblas_get_num_threads(), 1);
            }
            EXPECT_EQ(openblas_get_num_threads(), 4);
        }
        setCoreLimit(LimitedBy::Nothing);
    }
    EXPECT_EQ(openblas_get_num_threads(), 1);
    {
        const UsingCores decomposition({1e12, CallKind::Factorisation});
        EXPECT_EQ(openblas_get_num_threads(), 1);
    }
}

/// `call` with the cores that a product scope takes set to `threads`, and every decomposition on one thread,
/// as on so many free cores.
arma::mat onThreads(int threads, const std::function<arma::mat()>& call) {
    const CoreSettings settings(threads, LimitedBy::Nothing);
    arma::mat result;
    {
        const UsingCores outer(1e12);
        EXPECT_EQ(openblas_get_num_threads(), threads);
        setCoreLimit(LimitedBy::FreeCores);
        result = call();
    }
    return result;
}

/// `call` with `threads` threads for the calls that split into blocks of their own, as OPENBLAS_NUM_THREADS
/// gives them whatever runs on the cores; the decompositions here are below their least work for threads.
arma::mat onOwnThreads(int threads, const std::function<arma::mat()>& call) {
    const CoreSettings settings(threads, LimitedBy::Nothing);
    return call();
}

TEST(LinearAlgebra, TheCallsThatTakeTheCoresGiveTheBitsOfOneThread) {
    computeOnOneThread();
    Random random(5);
    const arma::mat tall = random.normalMatrix(20'000, 100);
    const arma::mat design = random.normalMatrix(10'000, 21);
    const arma::mat square = random.normalMatrix(300, 300);
    const arma::mat sides = random.normalMatrix(300, 100);
    const arma::mat narrow = random.normalMatrix(3000, 40);
    // Of 6 million multiply-adds, a product splits into blocks of its result.
    const arma::mat rows = random.normalMatrix(60'000, 100);
    const arma::vec across = random.normalMatrix(100, 1);
    const arma::vec down = random.normalMatrix(60'000, 1);
    const arma::mat samples = random.normalMatrix(2000, 200);
    const arma::mat columns = random.normalMatrix(200, 300);
    const auto kernelProduct = [&] {
        // Into the columns from 20 on, as a block of the kernel's columns.
        arma::mat sum(2000, 300, arma::fill::ones);
        addProduct(sum, -2, samples, columns, 20, 256);
        return sum;
    };
    arma::mat kernelExpected(2000, 300, arma::fill::ones);
    kernelExpected.cols(20, 275) -= 2 * samples * columns.cols(20, 275);
    // A product of many terms splits its sums into blocks of terms, added in their order.
    const arma::mat wide = random.normalMatrix(100, 6000);
    const arma::mat deep = random.normalMatrix(6000, 90);
    const auto deepProduct = [&] {
        arma::mat sum(100, 90, arma::fill::ones);
        addProduct(sum, 3, wide, deep, 0, 90);
        return sum;
    };
    // A covariance adds the cross products of each block of 384 samples: the sums of one call of the library
    // for each block, in their order.
    const arma::mat measured = random.normalMatrix(3000, 300);
    arma::mat crossProducts(300, 300, arma::fill::zeros);
    for (arma::uword first = 0; first < measured.n_rows; first += 384) {
        arma::mat block = measured.rows(first, std::min<arma::uword>(first + 384, measured.n_rows) - 1);
        block.each_row() -= columnMeans(measured);
        addCrossProducts(block, 1.0 / 2999, crossProducts);
    }
    crossProducts = arma::symmatu(crossProducts);
    // A slice of rows read where it lies, as a Hessian's sums read them, from its 1000th row on: the sums of
    // the library's one call for a copy of the slice.
    const auto crossProductsOf = [&](bool libraryCall) {
        arma::mat sum(300, 300, arma::fill::eye);
        if (!libraryCall) {
            addCrossProducts(measured, 1000, 512, 0.25, sum);
        } else {
            const arma::mat slice = measured.rows(1000, 1511);
            const arma::blas_int order = 300;
            const arma::blas_int depth = 512;
            const double weight = 0.25;
            const double keep = 1;
            arma::blas::syrk("U", "T", &order, &depth, &weight, slice.memptr(), &depth, &keep, sum.memptr(),
                             &order);
        }
        return arma::mat(arma::trimatu(sum));
    };
    // A team's products of a matrix and a vector, as a chain of them makes them on the vectors so far: the
    // bits of Armadillo's one call for each.
    const arma::mat chain = random.normalMatrix(1000, 700);
    const arma::vec link = random.normalMatrix(1000, 1);
    const auto teamProducts = [&] {
        StepTeam team(1e10);
        const arma::vec coefficients = team.times("T", chain, 600, link);
        arma::vec rest = link;
        team.subtractProduct(rest, chain, 600, coefficients);
        return arma::mat(arma::join_cols(coefficients, rest, team.times("N", chain, 600, coefficients)));
    };
    const arma::mat leadingColumns = chain.head_cols(600);
    const arma::vec coefficients = leadingColumns.t() * link;
    arma::vec rest = link;
    rest -= leadingColumns * coefficients;
    const arma::mat teamExpected =
        arma::join_cols(coefficients, rest, arma::vec(leadingColumns * coefficients));
    // The same of columns added one at a time: with 70 of them a product takes other blocks of rows than
    // those that the columns keep copies of, and reads the matrix, with 600 it reads the copies.
    const auto growingProducts = [&] {
        StepTeam team(1e10);
        GrowingColumns growing(1000, 700);
        arma::mat found;
        for (const arma::uword count : {70, 600}) {
            while (growing.count() < count) growing.add(chain.col(growing.count()));
            const arma::vec coefficients = team.times("T", growing.matrix(), count, link);
            arma::vec rest = link;
            team.subtractProduct(rest, growing, coefficients);
            found = arma::join_cols(found, rest);
        }
        return found;
    };
    arma::vec firstRest = link;
    firstRest -= chain.head_cols(70) * (chain.head_cols(70).t() * link);
    const arma::mat growingExpected = arma::join_cols(firstRest, rest);
    // A team's products of a triangle leave out its zeros, block by block: the bits of the whole square's, on
    // an order that is no multiple of the kernels' groups. So do those of a triangle that keeps its blocks of
    // rows apart.
    const arma::mat triangle = arma::trimatu(random.normalMatrix(1000, 1000));
    const auto triangleProducts = [&] {
        StepTeam team(1e10);
        const UpperTriangle kept(triangle);
        return arma::mat(arma::join_cols(
            arma::join_cols(team.upperTimes("N", triangle, link), team.upperTimes("T", triangle, link)),
            arma::join_cols(team.upperTimes("N", kept, link), team.upperTimes("T", kept, link))));
    };
    const arma::mat triangleExpected = arma::join_cols(arma::join_cols(triangle * link, triangle.t() * link),
                                                       arma::join_cols(triangle * link, triangle.t() * link));
    // The triangle of a blocked QR, its panels applied in blocks of columns: the library's own to the bit.
    const arma::mat tallFactors = random.normalMatrix(2000, 300);
    arma::mat libraryFactors = tallFactors;
    {
        auto rows = static_cast<arma::blas_int>(libraryFactors.n_rows);
        auto columns = static_cast<arma::blas_int>(libraryFactors.n_cols);
        arma::blas_int workSize = 64 * columns;
        arma::blas_int info = 0;
        arma::vec scales(libraryFactors.n_cols);
        arma::vec work(static_cast<arma::uword>(workSize));
        arma::lapack::geqrf(&rows, &columns, libraryFactors.memptr(), &rows, scales.memptr(), work.memptr(),
                            &workSize, &info);
        libraryFactors = arma::trimatu(libraryFactors.head_rows(libraryFactors.n_cols));
    }
    // The eigenvectors of 400 x 400, whose reduction's updates, divide and conquer and reduction's factor go
    // in blocks, are those of the library's one call to the bit.
    const arma::mat factor = random.normalMatrix(400, 400);
    const arma::mat symmetric = factor.t() * factor;
    arma::vec libraryValues;
    arma::mat libraryVectors;
    ASSERT_TRUE(arma::eig_sym(libraryValues, libraryVectors, symmetric));
    libraryVectors = arma::fliplr(libraryVectors);
    makeLargestEntriesPositive(libraryVectors);
    // So are those of a covariance whose copied columns deflate many roots of every merge, at an order that
    // halves unevenly.
    arma::mat copied = random.normalMatrix(700, 533);
    copied.cols(500, 532) = copied.cols(0, 32);
    const arma::mat deflating = covariance(copied);
    arma::vec deflatedValues;
    arma::mat deflatedVectors;
    ASSERT_TRUE(arma::eig_sym(deflatedValues, deflatedVectors, deflating));
    deflatedVectors = arma::fliplr(deflatedVectors);
    makeLargestEntriesPositive(deflatedVectors);
    const struct {
        const char* name;
        std::function<arma::mat()> call;
        arma::mat expected;  ///< where not empty, the library's own call, which the blocks agree with
    } cases[] = {
        {"eigenvectors", [&] { return eig(symmetric).vectors; }, libraryVectors},
        {"eigenvalues", [&] { return arma::mat(eig(symmetric).values); }, arma::reverse(libraryValues)},
        {"eigenvectors, deflated", [&] { return eig(deflating).vectors; }, deflatedVectors},
        {"eigenvalues, deflated", [&] { return arma::mat(eig(deflating).values); },
         arma::reverse(deflatedValues)},
        // The library splits the entries of A'A among its threads, never a sum.
        {"a covariance, in blocks of rows", [&] { return covariance(tall); }, {}},
        {"a covariance of 300 columns", [&] { return covariance(measured); }, crossProducts},
        {"cross products of rows where they lie", [&] { return crossProductsOf(false); },
         crossProductsOf(true)},
        {"a team's products, in blocks of columns", teamProducts, teamExpected},
        {"a team's products of growing columns", growingProducts, growingExpected},
        {"a team's products of a triangle, in blocks of rows and columns", triangleProducts,
         triangleExpected},
        {"the triangle of QR factors, in blocks of columns", [&] { return triangularFactor(tallFactors); },
         libraryFactors},
        {"A'A in a product's scope",
         [&] {
             arma::mat normal;
             largeCall(static_cast<double>(design.n_elem) * static_cast<double>(design.n_cols),
                       Progress::none(), [&] { normal = design.t() * design; });
             return normal;
         },
         {}},
        // These split their results into blocks of their own, each summed on one thread of the library.
        {"the solves of 100 sides", [&] { return mldivide(square, sides); }, arma::solve(square, sides)},
        {"a pseudo-inverse's product", [&] { return pinv(narrow); }, arma::pinv(narrow)},
        {"a kernel's product", kernelProduct, kernelExpected},
        {"a product of many terms", deepProduct, 1 + 3 * wide * deep},
        {"a plain product, as a projection", [&] { return product(rows, columns.head_rows(100)); },
         rows * columns.head_rows(100)},
        {"a product into the first columns, as a projection before its labels",
         [&] {
             arma::mat into(rows.n_rows, 301, arma::fill::value(7));
             productInto(into, rows, columns.head_rows(100));
             return into;
         },
         arma::join_rows(rows * columns.head_rows(100), arma::vec(rows.n_rows, arma::fill::value(7)))},
        {"a product with a transpose", [&] { return timesTransposed(samples, columns.t()); },
         samples * columns},
        {"rows times a vector", [&] { return arma::mat(times(rows, across)); }, rows * across},
        {"their transpose times a vector", [&] { return arma::mat(transposedTimes(rows, down)); },
         rows.t() * down},
        {"a long sum inside a product's scope",
         [&] {
             arma::vec product;
             largeCall(1e9, Progress::none(), [&] { product = transposedTimes(rows, down); });
             return arma::mat(product);
         },
         {}},
    };
    for (const auto& [name, call, expected] : cases) {
        const arma::mat one = call();
        if (!expected.is_empty()) {
            EXPECT_TRUE(near(one, expected, 1e-12 * arma::abs(expected).max())) << name;
        }
        if (std::string_view(name).starts_with("eigen") || std::string_view(name).ends_with("columns") ||
            std::string_view(name).ends_with("lie")) {
            EXPECT_TRUE(sameBits(one, expected)) << name;
        }
        for (const int threads : {2, 3, 8}) {
            for (const arma::mat& more : {onThreads(threads, call), onOwnThreads(threads, call)}) {
                EXPECT_TRUE(arma::size(more) == arma::size(one) &&
                            std::memcmp(more.memptr(), one.memptr(), one.n_elem * sizeof(double)) == 0)
                    << name << " on " << threads << " threads";
            }
        }
    }
}

/// A symmetric matrix whose eigenvalues are `values`, on random eigenvectors.
arma::mat withEigenvalues(const arma::vec& values, Random& random) {
    arma::mat q;
    arma::mat r;
    arma::qr(q, r, random.normalMatrix(values.n_elem, values.n_elem));
    return arma::symmatu(q * arma::diagmat(values) * q.t());
}

TEST(LinearAlgebra, SymmetricEigenpairsAreTheLibrarysOnAnyCount) {
    computeOnOneThread();
    Random random(8);
    const auto symmetric = [&](arma::uword order) {
        const arma::mat factor = random.normalMatrix(order + 5, order);
        return arma::mat(factor.t() * factor);
    };
    // Blocks down the diagonal, which split the tridiagonal matrix into parts of every kind: single entries,
    // parts small enough for one call and parts that divide and conquer.
    arma::mat blocks(253, 253, arma::fill::zeros);
    arma::uword corner = 0;
    for (const arma::uword size : {1, 2, 20, 30, 200}) {
        blocks.submat(corner, corner, corner + size - 1, corner + size - 1) = symmetric(size);
        corner += size;
    }
    arma::vec repeated(300);
    for (arma::uword i = 0; i < repeated.n_elem; ++i) repeated(i) = 1.0 + static_cast<double>(i % 3);
    arma::mat lowRank = random.normalMatrix(400, 100) * random.normalMatrix(100, 260);
    const struct {
        const char* name;
        arma::mat matrix;
    } cases[] = {
        {"1 x 1", arma::mat(1, 1, arma::fill::value(2.5))},
        {"2 x 2", arma::mat{{2, 1}, {1, 2}}},
        // Orders just past those decomposed by one call, no multiple of the reduction's panel, one more than
        // a multiple of the panel and of the blocks of vectors, and a multiple of both.
        {"162", symmetric(162)},
        {"191", symmetric(191)},
        {"256", symmetric(256)},
        {"257", symmetric(257)},
        {"513", symmetric(513)},
        {"1000", symmetric(1000)},
        {"three eigenvalues, each a hundred times", withEigenvalues(repeated, random)},
        {"a covariance of rank 100 among 260", covariance(lowRank)},
        {"blocks down the diagonal", blocks},
        {"the identity", arma::eye(200, 200)},
        {"zeros", arma::zeros(200, 200)},
    };
    for (const auto& [name, matrix] : cases) {
        SCOPED_TRACE(name);
        arma::vec libraryValues;
        arma::mat libraryVectors;
        ASSERT_TRUE(arma::eig_sym(libraryValues, libraryVectors, matrix));
        libraryVectors = arma::fliplr(libraryVectors);
        makeLargestEntriesPositive(libraryVectors);
        const arma::mat expected = arma::join_rows(arma::reverse(libraryValues), libraryVectors);
        const auto pairs = [&] {
            const Eigenpairs made = eig(matrix);
            return arma::mat(arma::join_rows(made.values, made.vectors));
        };
        for (const int threads : {1, 2, 3, 6, 8}) {
            EXPECT_TRUE(sameBits(onThreads(threads, pairs), expected)) << "given " << threads;
            EXPECT_TRUE(sameBits(onOwnThreads(threads, pairs), expected)) << "own " << threads;
        }
    }
}

TEST(LinearAlgebra, ASystemAfterOnesGivesTheBitsOfTheMatrixFormed) {
    computeOnOneThread();
    const arma::mat sides = Random(4).normalMatrix(60'007, 3);
    arma::mat withNaN = tallSystem(3000, 99);
    withNaN(2000, 5) = nan;
    const struct {
        const char* name;
        arma::mat a;
        arma::mat b;
    } cases[] = {
        // Rows in blocks, of a count that is no multiple of the library's groups, and pieces cut short.
        {"tall, one side", tallSystem(60'007, 99), sides.col(0)},
        {"tall, three sides", tallSystem(60'007, 99), sides},
        {"a copy and dummy columns", withTies(tallSystem(6000, 119, 5)), sides.head_rows(6000)},
        {"too few rows to split", tallSystem(1000, 99), sides.head_rows(1000)},
        {"square once the ones are in", tallSystem(100, 99), sides.head_rows(100)},
        {"NaN", withNaN, sides.head_rows(3000)},
        {"no rows", arma::mat(0, 10), arma::mat(0, 3)},
        {"no inputs", arma::mat(3000, 0), sides.head_rows(3000)},
    };
    for (const auto& [name, a, b] : cases) {
        SCOPED_TRACE(name);
        const arma::mat formed = arma::join_rows(arma::ones(a.n_rows), a);
        testing::internal::CaptureStdout();
        const arma::mat expected = mldivide(formed, b);
        const std::string warning = testing::internal::GetCapturedStdout();
        const arma::mat outputs = formed * arma::mat(expected).replace(nan, 0);
        for (const int threads : {1, 3, 8}) {
            testing::internal::CaptureStdout();
            const arma::mat solved = onOwnThreads(threads, [&] { return mldivideAfterOnes(a, b); });
            EXPECT_EQ(testing::internal::GetCapturedStdout(), warning) << threads;
            EXPECT_TRUE(sameBits(solved, expected)) << threads;
            const arma::mat product =
                onOwnThreads(threads, [&] { return timesAfterOnes(a, arma::mat(expected).replace(nan, 0)); });
            EXPECT_TRUE(sameBits(product, outputs)) << threads;
        }
    }
    EXPECT_THROW(timesAfterOnes(arma::mat(10, 3), arma::mat(3, 1)), std::logic_error);
}

/// Counts the calls that it is given to run, and runs them in place as the base class does.
class CountedCalls : public Progress {
public:
    void runLong(const std::function<void()>& call) override {
        ++calls;
        Progress::runLong(call);
    }
    int calls = 0;
};

TEST(LinearAlgebra, OnlyLongCallsGoThroughTheProgressWhichRunsThemInPlace) {
    const std::thread::id owner = std::this_thread::get_id();
    std::thread::id ranOn;
    Progress::none().runLong([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, owner);
    EXPECT_THROW(Progress::none().runLong([] { throw std::runtime_error("failed"); }), std::runtime_error);

    const arma::mat factor = Random(1).normalMatrix(700, 700);
    const arma::mat symmetric = factor.t() * factor;
    CountedCalls progress;
    const Eigenpairs pairs = eig(symmetric, progress);
    // The vectors; the reduction and the divide and conquer go in steps on the calling thread, which handle
    // the events between them.
    EXPECT_EQ(progress.calls, 1);
    EXPECT_TRUE(near(pairs.values, eig(symmetric).values, 0));
    eig(symmetric.submat(0, 0, 99, 99), progress);
    mldivide(symmetric, factor.col(0), progress);
    EXPECT_EQ(progress.calls, 2);  // the small one ran without
}

/// Runs each long call on a worker, as a window does, and gives it up from the start where `givenUp` says.
class OnAWorker : public Progress {
public:
    explicit OnAWorker(bool givenUp) : abandoned_(givenUp) {}

    void runLong(const std::function<void()>& call) override {
        ++calls;
        std::exception_ptr error;
        std::jthread([&] {
            const AbandonableCall marked(abandoned_);
            try {
                call();
            } catch (...) {
                error = std::current_exception();
            }
        }).join();
        if (error) std::rethrow_exception(error);
        if (abandoned_) throw Stopped{};
    }
    int calls = 0;

private:
    std::atomic<bool> abandoned_;
};

TEST(LinearAlgebra, IndependentTasksRunApartUntilTheWindowsGiveThemUp) {
    computeOnOneThread();
    const CoreSettings settings(3, LimitedBy::Nothing);
    const std::thread::id owner = std::this_thread::get_id();
    constexpr double work = UsingCores::longWork;
    std::vector<std::thread::id> ranOn(6);
    std::vector<int> libraryThreads(6);
    OnAWorker progress(false);
    {
        // Inside a product's scope too, each task's library calls keep to one thread.
        const UsingCores product(1e12);
        EXPECT_TRUE(tasksApart(6, work, progress, [&](std::size_t index, Progress& own) {
            ranOn[index] = std::this_thread::get_id();
            libraryThreads[index] = openblas_get_num_threads();
            own.pulse();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }));
    }
    EXPECT_EQ(progress.calls, 1);
    EXPECT_EQ(std::ranges::count(ranOn, owner), 0);
    std::ranges::sort(ranOn);
    EXPECT_GT(std::ranges::distance(ranOn.begin(), std::ranges::unique(ranOn).begin()), 1);
    EXPECT_THAT(libraryThreads, testing::Each(1));

    // Short tasks, a single one, one thread, or a caller off the owning thread: none run, for the caller to
    // run them in turn.
    const auto none = [](std::size_t, Progress&) { ADD_FAILURE() << "ran"; };
    EXPECT_FALSE(tasksApart(6, work / 2, progress, none));
    EXPECT_FALSE(tasksApart(1, 1e12, progress, none));
    std::jthread([&] { EXPECT_FALSE(tasksApart(6, 1e12, Progress::none(), none)); }).join();
    setCoreCount(1);
    EXPECT_FALSE(tasksApart(6, 1e12, progress, none));
    setCoreCount(3);

    // A failure reaches the caller, and tasks that the windows give up end at their next pulse.
    EXPECT_THROW(
        tasksApart(3, work, progress, [](std::size_t, Progress&) { throw std::runtime_error("failed"); }),
        std::runtime_error);
    OnAWorker givenUp(true);
    EXPECT_THROW(tasksApart(3, work, givenUp,
                            [](std::size_t, Progress& own) {
                                while (true) own.pulse();
                            }),
                 Stopped);
}

TEST(Measures, NdeiUsesTheSampleDeviation) {
    EXPECT_DOUBLE_EQ(ndei(arma::vec{3, -3, 3}, arma::vec{0, 2, 4}), 1.5);
    EXPECT_EQ(ndei(arma::vec{3}, arma::vec{1}), arma::datum::inf);
}

}  // namespace
}  // namespace brevak
