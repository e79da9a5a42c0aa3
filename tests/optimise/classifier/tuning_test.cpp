#include "optimise/classifier/engines.h"
#include "support/fixtures.h"

namespace brevak::optimise {
namespace {

using testing::DoubleEq;
using testing::ElementsAre;
using testing::HasSubstr;

const Tuned nothing{{0.01, 0.6, 2, 3}};

TEST(TuningGenome, DecodesOnlyWhatEvolves) {
    const Tuned tuned{{std::nullopt, 0.5, std::nullopt, 2.5}, true};
    const Candidate genes = TuningGenome(tuned, Coding::Genes, 3).decode({1, 0.5, 0.49, 0.5, 1});
    EXPECT_THAT(genes.params, ElementsAre(DoubleEq(0.1), 0.5, 5, 2.5));
    EXPECT_THAT(genes.mask.value(), ElementsAre(0, 1, 1));

    const Candidate bits = TuningGenome(tuned, Coding::Bits, 2).decode({1, 0, 0, 0, 0, 1, 1, 1, 1, 0});
    EXPECT_THAT(bits.params, ElementsAre(DoubleEq(0.01 + 16 * 0.09 / 31), 0.5, 8, 2.5));
    EXPECT_THAT(bits.mask.value(), ElementsAre(1, 0));
}

TEST(TuningFitness, AveragesOverClassesAndCuts) {
    EXPECT_EQ(meanClassAccuracy({7, 7, 7}, {7, 7, 1}), 66.66);
    EXPECT_EQ(meanClassAccuracy({-1, 5, 5}, {-1, 5, 2}), 75);
    EXPECT_EQ(meanClassAccuracy(arma::ones(100), arma::join_cols(arma::ones(57), arma::zeros(43))), 56.99);
}

class Tuning : public testing::Test {
protected:
    Individual evaluated(TuningProblem problem, Genome genes) {
        Individual individual{std::move(genes)};
        problem.evaluate(individual, random, Progress::none());
        return individual;
    }

    const arma::mat iris = test::example("iris.txt");
    Random random{1};
};

TEST_F(Tuning, CountsClassesByTheirLabelsWhenThePartsDiffer) {
    const arma::mat low{{4, 1}, {0, 2}, {10, 3}};
    const arma::mat high{{0, 2}, {10, 3}, {6, 4}};
    EXPECT_EQ(evaluated({{low, high, {}}, nothing, Coding::Genes}, {}).score, 66.66);
    EXPECT_EQ(evaluated({{high, low, {}}, nothing, Coding::Genes}, {}).score, 66.66);
}

TEST_F(Tuning, SumsRepeatsAndTrainsNothingWithoutInputs) {
    const RunData data(iris, {.ratio = 20, .crossvalidate = true, .crosstimes = 3}, random);
    const TuningProblem problem(data, {nothing.fixed, true}, Coding::Bits);
    const Individual petals = evaluated(problem, {0, 0, 1, 1});
    EXPECT_GT(petals.score, 250);
    EXPECT_EQ(std::any_cast<SharedNetwork>(petals.model)->Ine, 2U);
    EXPECT_EQ(std::any_cast<SharedNetwork>(petals.model)->TrainSap, 120U);

    const Individual blind = evaluated(problem, {0, 0, 0, 0});
    EXPECT_EQ(blind.score, 0);
    EXPECT_EQ(std::any_cast<SharedNetwork>(blind.model), nullptr);
}

TEST_F(Tuning, GivesEveryReasonUnlessACountIsWrong) {
    const RunData fractions(iris.head_cols(4), {.crossvalidate = true}, random);
    const auto loaded = std::make_shared<const ecos::EcfNetwork>(ecos::ecf41(iris));
    const TuningProblem problem(fractions, nothing, Coding::Genes, loaded);
    EXPECT_THAT(checkall(problem, ESParm{.offspring = 8, .StrategyType = Strategy::Comma}),
                ElementsAre("Choose parameters to evolve", HasSubstr("the  Comma Strategy"),
                            HasSubstr("Classification data"), HasSubstr("loaded network")));
    EXPECT_THAT(checkall(problem, ESParm{.NumIndStr = 2, .offspring = 3}),
                ElementsAre(HasSubstr("Offspring")));
    EXPECT_THAT(checkall(problem, GAParm{.NumEpochs = 1, .NumIndStr = 3}),
                ElementsAre("increase number of generations"));
    EXPECT_THAT(checkall(problem, GAParm{.NumIndStr = 2}), ElementsAre("Population must be 4 or more"));
}

TEST_F(Tuning, EndsWhenNothingScoresAndRatesExceedTheGenome) {
    TuningProblem problem({arma::mat{{0, 1}, {1, 2}}, arma::mat{{0, 3}}, {}}, {}, Coding::Bits);
    const GAParm parm{.NumEpochs = 3,
                      .NumIndStr = 4,
                      .replacement = Replacement::SteadyState,
                      .rank = false,
                      .CrossoverR = {Rate::Exact, 99},
                      .MutationR = {Rate::Exact, 99}};
    SearchState state;
    const Best best = ga2(problem, parm, {state, random, Progress::none()});
    EXPECT_EQ(best.score, 0);
    EXPECT_NE(best.net, nullptr);
    EXPECT_FALSE(state.best);
    EXPECT_THAT(state.history.record, ElementsAre(0, 0, 0));
}

}  // namespace
}  // namespace brevak::optimise
