#include "learners/neighbours.h"
#include "learners/regression.h"
#include "learners/svm.h"
#include "learners/svm_solver.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "platform/text/shown_text.h"
#include "shell/data/samples.h"
#include "support/fixtures.h"

namespace brevak::learners {
namespace {

using test::example;
using test::near;

TEST(LinearRegression, WritesItsFormulas) {
    const arma::mat data = example("mackey_glass.txt");
    EXPECT_EQ(mlrformula(mlrfit(inputsOf(data), targetsOf(data))),
              "Formula: Output = 0.93924+ -0.30639*X1+ -0.0083473*X2+ -0.55352*X3+ 0.85785*X4");
    EXPECT_EQ(mlrformula(mlrfit(arma::mat(2, 0), arma::vec{1, 3})), "Formula: Output = 2");
    EXPECT_EQ(mlrclassformula({{2, 1}, {0.5, -1}}), "Output 1 = 2+ (0.5*X1) \nOutput 2 = 1+ (-1*X1) \n");
    // Of a model of millions of inputs, or of outputs, the window shows the first terms and lines, and how
    // many follow.
    const arma::mat many(4'000'001, 2, arma::fill::ones);
    const std::string shown = mlrclassformula(many);
    EXPECT_LT(shown.size(), mostShownCharacters + 100);
    EXPECT_THAT(shown,
                testing::MatchesRegex("Output 1 = 1(\\+ \\(1\\*X[0-9]+\\) )+\\.\\.\\. and [0-9]+ more terms\n"
                                      "\\.\\.\\. and 1 more output of 4000000 terms\n"));
    const std::string outputs = mlrclassformula(arma::mat(2, 500'000, arma::fill::ones));
    const std::size_t lines = std::ranges::count(outputs, '\n');
    EXPECT_LT(outputs.size(), mostShownCharacters + 100);
    EXPECT_TRUE(outputs.ends_with(
        fmt::format("\nOutput {} = 1 ... and 1 more term\n... and {} more outputs of 1 term each\n",
                    lines - 1, 500'000 - (lines - 1))))
        << outputs.substr(outputs.size() - 200);
    const std::string single = mlrformula(many);
    std::size_t terms = 0;
    for (std::size_t at = single.find("*X"); at != std::string::npos; at = single.find("*X", at + 1)) ++terms;
    EXPECT_TRUE(single.ends_with(fmt::format("*X{} ... and {} more terms", terms, 4'000'000 - terms)))
        << terms;
}

TEST(PowerLaw, FitsTheSeriesAndGivesNaNWhereItHasNoValue) {
    arma::mat data = example("mackey_glass.txt");
    const LogRegModel model = logres1(data);
    EXPECT_TRUE(near(model.LogB, arma::vec{1.428264, -0.390779, 0.215583, -0.746550, 0.916200}, 1e-6));
    EXPECT_NEAR(model.RMSE, 0.114218, 1e-6);
    EXPECT_TRUE(logres1s({-10, 1, 1, 1, 1}, model).Out.has_nan());
    EXPECT_ANY_THROW(logres1s(data.tail_cols(4), model));
    data.col(1).fill(3);
    EXPECT_TRUE(logres1(data).Out.has_nan());
}

TEST(WeightedNeighbours, PredictsTheSeries) {
    const arma::mat data = example("mackey_glass.txt");
    EXPECT_NEAR(wknn0(data, data, 3).RMSE, 0.00807965, 1e-8);
    EXPECT_EQ(wknn0(data.head_rows(5), data).K, 5);
    EXPECT_ANY_THROW(wknn0(data, data, 0.5));
    EXPECT_ANY_THROW(wknn0(data.tail_cols(4), data));
}

TEST(WeightedNeighbours, AgreesWithAFullSortDespiteTiesNaNAndOutlyingQueries) {
    Random random(3);
    arma::mat training = arma::round(random.uniformMatrix(70, 4) * 4);
    training(2, 0) = arma::datum::nan;
    const arma::mat queries = arma::round(random.uniformMatrix(40, 4) * 8 - 2);
    const arma::vec predicted = wknn0(training, queries, 5.5).Out;

    for (arma::uword row = 0; row < queries.n_rows; ++row) {
        arma::mat points = inputsOf(arma::join_cols(training, queries.row(row)));
        points.each_row() -= columnMinima(points);
        points.each_row() /= columnMaxima(points);
        arma::vec squares(training.n_rows, arma::fill::zeros);
        for (arma::uword i = 0; i < 3; ++i) squares += arma::square(points.col(i).head(70) - points(70, i));
        const arma::vec distances = arma::sqrt(squares) / std::sqrt(3);
        const arma::uvec nearest = sortOrder(distances).head(5);
        const arma::vec weights = arma::square(1 - (distances(nearest) - distances(nearest[0])));
        EXPECT_NEAR(predicted[row], arma::dot(weights, targetsOf(training)(nearest)) / arma::accu(weights),
                    1e-12);
    }
}

TEST(NeighbourClassifiers, VoteOrAverage) {
    const arma::mat training{{0, 3}, {1, 3}, {3, 1}, {4, 1}};
    const arma::mat queries{{2, 1}, {0, 3}};
    EXPECT_TRUE(near(knnc3(queries, training, 9).Out, arma::vec{1, 1}));
    EXPECT_EQ(knnc3(queries, training, 1).CorrectRate, 50);
    EXPECT_TRUE(near(wknnc(queries, training, 2, 0.5).Out, arma::vec{2, 3}));
    EXPECT_ANY_THROW(wknnc(queries, training, 9, 0.5));
}

double accuracy(const arma::mat& data, KernelChoice choice, double parameter) {
    Random random(1);
    const SvmModel model = bvak_svmchoice(inputsOf(data), targetsOf(data), choice, parameter, random);
    return arma::mean(
        arma::conv_to<arma::vec>::from(bvak_svmclass(inputsOf(data), model).labels == targetsOf(data)));
}

TEST(SupportVectors, SeparateTheExamplesWithEveryKernel) {
    const arma::mat iris = example("iris.txt");
    Random random(1);
    const SvmModel linear = bvak_svmchoice(inputsOf(iris), targetsOf(iris), KernelChoice::Linear, 7, random);
    EXPECT_TRUE(near(linear.gamma, {-0.104097, -1.575361, 1.896429}, 1e-6));
    EXPECT_TRUE(near(linear.para, arma::zeros(3, 2)));
    EXPECT_NEAR(accuracy(iris, KernelChoice::Linear, 0), 145.0 / 150, 1e-12);
    EXPECT_GT(accuracy(iris, KernelChoice::Gaussian, 1), 0.9);
    EXPECT_EQ(accuracy(iris.head_rows(100), KernelChoice::Gaussian, 1), 1);
    EXPECT_EQ(accuracy(iris.head_rows(1), KernelChoice::Gaussian, 1), 1);
    EXPECT_GT(accuracy(example("wine.txt"), KernelChoice::Polynomial, 2), 0.6);
}

TEST(SupportVectors, RelabelledAnswerTheirLabelsAndNoOthers) {
    const arma::mat iris = example("iris.txt").rows(arma::regspace<arma::uvec>(0, 3, 149));
    const auto upTo = [&](double label) { return iris.rows(arma::find(targetsOf(iris) <= label)).eval(); };
    // Three classes, two, and one, which a single classifier answers with its two classes.
    const std::pair<arma::mat, arma::vec> cases[] = {{iris, {2, 4, 5}}, {upTo(2), {3, 4}}, {upTo(1), {1, 3}}};
    for (const KernelChoice choice : {KernelChoice::Gaussian, KernelChoice::Linear}) {
        for (const auto& [data, labels] : cases) {
            Random random(1);
            const SvmModel model = bvak_svmchoice(inputsOf(data), targetsOf(data), choice, 1, random);
            const SvmModel numbered = relabelled(model, labels);
            EXPECT_TRUE(numbered.consistent() && numbered.w.is_finite());
            EXPECT_EQ(numbered.noclass, labels.max());
            // Samples far from the training data as well, where a decision value is near 0.
            const arma::mat samples = arma::join_cols(inputsOf(data), 100 * inputsOf(data).head_rows(5));
            const arma::vec answers = bvak_svmclass(samples, model).labels;
            EXPECT_TRUE(near(bvak_svmclass(samples, numbered).labels,
                             labels(arma::conv_to<arma::uvec>::from(answers - 1))))
                << labels.t();
        }
    }
    Random random(1);
    const SvmModel model = bvak_svmchoice(inputsOf(iris), targetsOf(iris), KernelChoice::Linear, 0, random);
    EXPECT_TRUE(near(relabelled(model, {1, 2, 3}).w, model.w, 0));
    EXPECT_THROW(relabelled(model, {3, 2, 1}), std::logic_error);
}

TEST(SupportVectors, SumThePolynomialPerFeature) {
    EXPECT_TRUE(
        near(svmkernel(arma::rowvec{1, 2}, arma::vec{3, 4}, {KernelCode::Polynomial, 2}, Progress::none()),
             arma::vec{16.0 + 81}));
}

/// Each kernel value from its definition, one pair at a time.
arma::mat kernelByPairs(const arma::mat& samples, const arma::mat& columns, Kernel kernel) {
    arma::mat values(samples.n_rows, columns.n_cols);
    for (arma::uword i = 0; i < values.n_rows; ++i) {
        for (arma::uword j = 0; j < values.n_cols; ++j) {
            const arma::rowvec a = samples.row(i);
            const arma::rowvec b = columns.col(j).t();
            values(i, j) = kernel.code == KernelCode::Gaussian
                               ? std::exp(-kernel.mu * arma::accu(arma::square(a - b)))
                               : arma::accu(arma::pow(a % b + 1, kernel.mu));
        }
    }
    return values;
}

TEST(SupportVectors, ComputeKernelsByProductsAsByPairs) {
    Random random(3);
    // More columns than one block, products of both signs, and pairs of equal samples, whose Gaussian
    // distance must come out as 0 and not as a rounding below it.
    const arma::mat samples = 2 * random.normalMatrix(40, 6);
    const arma::mat columns = arma::join_rows(samples.rows(0, 4).t(), 2 * random.normalMatrix(6, 300));
    for (const Kernel kernel : {Kernel{KernelCode::Gaussian, 0.3}, Kernel{KernelCode::Gaussian, 0},
                                Kernel{KernelCode::Polynomial, 0}, Kernel{KernelCode::Polynomial, 1},
                                Kernel{KernelCode::Polynomial, 2}, Kernel{KernelCode::Polynomial, 3},
                                Kernel{KernelCode::Polynomial, 10}, Kernel{KernelCode::Polynomial, 11},
                                Kernel{KernelCode::Polynomial, -1}}) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(kernel.code) << " " << kernel.mu);
        const arma::mat expected = kernelByPairs(samples, columns, kernel);
        const arma::mat values = svmkernel(samples, columns, kernel, Progress::none());
        EXPECT_TRUE(near(values, expected, 1e-12 * arma::abs(expected).max()));
        if (kernel.code == KernelCode::Gaussian) {
            EXPECT_TRUE(arma::all(arma::vectorise(values) <= 1));
            EXPECT_TRUE(near(values.submat(0, 0, 4, 4).diag(), arma::ones(5), 1e-15));
        }
    }
}

/// Unscaled measurements of 120 cell nuclei in 30 features, from areas near a thousand to fractions near a
/// hundredth, so that squared norms reach millions; the second half are near neighbours of the first.
arma::mat unscaledSamples() {
    const arma::rowvec means{14,  19,  92,  655, 0.096, 0.10,  0.089, 0.049, 0.18, 0.063,
                             0.4, 1.2, 2.9, 40,  0.007, 0.025, 0.032, 0.012, 0.02, 0.0038,
                             16,  26,  107, 880, 0.13,  0.25,  0.27,  0.11,  0.29, 0.084};
    Random random(5);
    arma::mat samples = arma::exp(0.5 * random.normalMatrix(60, 30));
    samples.each_row() %= means;
    return arma::join_cols(samples, samples % (1 + 0.02 * random.normalMatrix(60, 30)));
}

TEST(SupportVectors, KeepTheGaussianKernelsDigitsOnUnscaledData) {
    const arma::mat samples = unscaledSamples();
    ASSERT_GT(arma::sum(arma::square(samples), 1).max(), 5e6);
    const arma::mat columns = samples.rows(arma::regspace<arma::uvec>(0, 3, 119)).t();
    for (const double mu : {1.0, 1e-4, 1e-7}) {
        SCOPED_TRACE(mu);
        const Kernel kernel{KernelCode::Gaussian, mu};
        // Within 2e-12 of each value; below the normal numbers, exp itself holds no relative digits.
        const auto expectClose = [](const arma::mat& values, const arma::mat& expected) {
            EXPECT_TRUE(arma::all(arma::vectorise(arma::abs(values - expected) <=
                                                  2e-12 * expected + std::numeric_limits<double>::min())));
        };
        expectClose(svmkernel(samples, columns, kernel, Progress::none()),
                    kernelByPairs(samples, columns, kernel));
        const arma::mat square = svmkernel(samples, samples.t(), kernel, Progress::none());
        expectClose(square, kernelByPairs(samples, samples.t(), kernel));
        EXPECT_TRUE(arma::all(arma::vectorise(square == square.t())));
        EXPECT_TRUE(arma::all(square.diag() == 1));
    }
}

/// Keeps where the bar of a run was moved to.
class RecordedBar : public Progress {
public:
    int opened = 0;
    std::vector<double> fractions;

private:
    void open(std::string_view /*message*/) override { ++opened; }
    void move(double fraction, std::string_view /*message*/) override { fractions.push_back(fraction); }
};

TEST(SupportVectors, ShowTheTrainingOnABarThatOnlyMovesForward) {
    const arma::mat iris = example("iris.txt");
    for (const KernelChoice choice : {KernelChoice::Gaussian, KernelChoice::Linear}) {
        RecordedBar bar;
        Random random(1);
        bvak_svmchoice(inputsOf(iris), targetsOf(iris), choice, 1, random, bar);
        EXPECT_EQ(bar.opened, 1);
        // Every classifier moves it after its kernel and after each Newton iteration.
        EXPECT_GT(bar.fractions.size(), 6);
        EXPECT_TRUE(std::is_sorted(bar.fractions.begin(), bar.fractions.end()));
        EXPECT_GT(bar.fractions.front(), 0);
        EXPECT_LE(bar.fractions.back(), 1);
    }
}

bool sameBits(const arma::mat& first, const arma::mat& second) {
    return arma::size(first) == arma::size(second) &&
           std::memcmp(first.memptr(), second.memptr(), first.n_elem * sizeof(double)) == 0;
}

/// The model and the decision values on given data, side by side, trained on `threads` threads for the calls
/// in blocks, as OPENBLAS_NUM_THREADS gives them whatever runs on the cores.
arma::mat trainedOn(int threads, const arma::mat& data, KernelChoice choice, double parameter) {
    const int previous = coreCount();
    const LimitedBy previousLimit = coreLimit();
    setCoreCount(threads);
    setCoreLimit(LimitedBy::Nothing);
    Random random(1);
    const SvmModel model = bvak_svmchoice(inputsOf(data), targetsOf(data), choice, parameter, random);
    const SvmDecisions decisions = bvak_svmclass(inputsOf(data), model);
    setCoreCount(previous);
    setCoreLimit(previousLimit);
    return arma::join_cols(arma::vectorise(model.w), arma::vectorise(model.gamma), arma::vectorise(model.SVs),
                           arma::vectorise(decisions.scores));
}

TEST(SupportVectors, TrainAndClassifyToTheSameBitsOnAnyCount) {
    computeOnOneThread();
    Random random(3);
    // Kernels of 1,500 x 750 in blocks of columns, and Newton systems of order 751 whose slices of rows are
    // read in place while every row is inside the margin, and copied after that.
    arma::mat data =
        arma::join_rows(random.normalMatrix(1500, 6), arma::floor(3 * random.uniformMatrix(1500, 1)) + 1);
    data.col(0) += data.col(6);
    const std::pair<KernelChoice, double> kernels[] = {
        {KernelChoice::Gaussian, 1}, {KernelChoice::Polynomial, 2}, {KernelChoice::Linear, 0}};
    for (const auto& [choice, parameter] : kernels) {
        const arma::mat one = trainedOn(1, data, choice, parameter);
        for (const int threads : {2, 3, 6, 8})
            EXPECT_TRUE(sameBits(trainedOn(threads, data, choice, parameter), one)) << threads;
    }
    // A degree that is not whole raises each product, on positive data.
    const arma::mat positive = arma::join_rows(arma::abs(data.head_cols(6)), data.col(6));
    EXPECT_TRUE(sameBits(trainedOn(3, positive, KernelChoice::Polynomial, 2.5),
                         trainedOn(1, positive, KernelChoice::Polynomial, 2.5)));
}

TEST(SupportVectors, RefuseATrainingThatCannotFitInMemory) {
    // Its kernel rows alone would take 80 TB.
    const arma::vec samples = arma::regspace(1, 4'500'000);
    const arma::vec labels = 1 + arma::conv_to<arma::vec>::from(samples > 2'250'000);
    Random random(1);
    EXPECT_THROW(bvak_svmchoice(samples, labels, KernelChoice::Gaussian, 1, random), std::bad_alloc);
}

TEST(SupportVectors, RefuseWhatCannotBeLearned) {
    Random random(1);
    const arma::mat corners{{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    EXPECT_EQ(EstNuLong(corners, {1, 1, -1, -1}, random), 1);
    for (const arma::vec& labels : {arma::vec{2, 2, 3, 3}, arma::vec{1, 1.5, 2, 2}}) {
        EXPECT_THAT([&] { bvak_svmchoice(corners, labels, KernelChoice::Linear, 0, random); },
                    testing::ThrowsMessage<Refusal>(testing::StartsWith("Error 4")));
    }
    EXPECT_ANY_THROW(bvak_svmchoice(corners * 3, {1, 1, 2, 2}, KernelChoice::Polynomial, 0.5, random));
    for (const KernelChoice choice : {KernelChoice::Linear, KernelChoice::Gaussian}) {
        const SvmModel model = bvak_svmchoice(corners, {1, 1, 2, 2}, choice, 1, random);
        EXPECT_THAT([&] { bvak_svmclass(corners.head_cols(1), model); },
                    testing::ThrowsMessage<Refusal>(testing::HasSubstr("model's inputs")));
    }
}

TEST(SupportVectors, TestTheirData) {
    const arma::vec samples{1, 2, 3};
    EXPECT_TRUE(near(bvak_dattest(samples, {0, 1, 2}).labels, arma::vec{1, 2, 3}));
    EXPECT_EQ(bvak_dattest(samples, samples).code, DataTestCode::LabelsNotOneRow);
    EXPECT_EQ(bvak_dattest(arma::vec{arma::datum::inf, arma::datum::nan, 0}, {1, 2, 3}).code,
              DataTestCode::HasNaN);
    EXPECT_EQ(bvak_dattest(samples / 0.0, {1, 2, 3}).code, DataTestCode::HasInf);
    EXPECT_EQ(bvak_dattest(samples, {1, 3, 3}).code, DataTestCode::LabelGap);
}

}  // namespace
}  // namespace brevak::learners
