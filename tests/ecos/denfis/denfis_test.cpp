#include "ecos/denfis/denfis.h"

#include "platform/files/record.h"
#include "support/fixtures.h"

namespace brevak::ecos {
namespace {

class Denfis : public testing::Test {
protected:
    DenfisModel train(const arma::mat& data, DenfisParameters parameters = {}) {
        parameters.dispmode = 0;
        return denfis1(data, parameters, random);
    }

    Random random{1};
    const arma::mat series = test::example("mackey_glass.txt");
};

TEST_F(Denfis, LearnsRecallsAndGoesOnLearningTheSeries) {
    const DenfisModel whole = train(series);
    EXPECT_EQ(whole.rn, 27U);
    EXPECT_NEAR(whole.Rmse, 0.00963721, 1e-8);
    EXPECT_EQ(denfis1s(series, fromValue<DenfisModel>(toValue(whole)), random).Rmse, whole.Rmse);
    EXPECT_NEAR(train(series, {.epochs = 2}).Rmse, 0.0109710, 1e-7);

    const DenfisModel half = train(series.head_rows(500));
    EXPECT_NEAR(half.Rmse, 0.0101557, 1e-7);
    EXPECT_NEAR(denfis1s(series.tail_rows(500), half, random).Rmse, 0.0101278, 1e-7);
    const DenfisModel continued = denfis1(series.tail_rows(500), half, {}, random);
    EXPECT_EQ(continued.rn, 27U);
    EXPECT_NEAR(continued.Rmse, 0.00962276, 1e-8);
    EXPECT_EQ(continued.TrainSap, 1000U);
    EXPECT_EQ(continued.LearnRmse.n_elem, 51U);
    EXPECT_NO_THROW(continued.check());
    EXPECT_EQ(denfis1(series.tail_rows(50), half, {.reepochs = 3, .online = 0}, random).LearnRmse.n_elem, 3U);
}

TEST_F(Denfis, RefusesAtOnceRulesThatCannotFitInMemory) {
    // Each rule of 50,000 inputs keeps 20 GB: the rules are refused before any of them is fitted.
    const arma::mat wide = random.uniformMatrix(20, 50'001);
    EXPECT_THROW(train(wide), std::bad_alloc);
}

TEST_F(Denfis, ASingleRowsTwoValuedInputIsJudgedByTheStoredRange) {
    const arma::vec flag = arma::round(random.uniformMatrix(60, 1));
    const DenfisModel model = train(arma::join_rows(flag, arma::ones(60), 10 * flag));
    const DenfisModel low = denfis1s({0, 1, 0}, model, random);
    EXPECT_TRUE(test::near(low.Input, arma::rowvec{0.1, 0.9}, 0.025));
    EXPECT_NEAR(low.Oriy[0], 0, 0.5);
    EXPECT_EQ(low.Ndei, low.Rmse);
}

TEST_F(Denfis, StaysFiniteOnDegenerateData) {
    arma::mat constant = series.head_rows(40);
    constant.col(4).zeros();
    const arma::mat twins = arma::join_rows(series.col(0), series).eval().head_rows(40);
    for (const arma::mat& data : {arma::mat(series.head_rows(3)), constant, twins}) {
        const DenfisModel model = train(data);
        EXPECT_TRUE(model.finite());
        EXPECT_LT(model.Rmse, 0.05);
        const arma::mat far = data.row(0) + 1e3;  // no rule fires, and the update's weight would be negative
        EXPECT_TRUE(denfis1s(far, model, random).finite());
        EXPECT_TRUE(test::near(denfis1(far, model, {}, random).Fun[0], model.Fun[0]));
    }
    EXPECT_ANY_THROW(denfis1s(series.tail_cols(3), train(constant), random));
}

TEST_F(Denfis, WritesItsRules) {
    DenfisModel model{.Ine = 1, .rn = 1, .Rm = {-0.25}, .Sigma = {0.5}, .Fun = {{0, 1234.5}}};
    denfis1_extractRules(model);
    EXPECT_THAT(model.ExtRn,
                testing::ElementsAre("Rule 1:", "     if     X1  is GaussianMF(  0.50   -0.25)",
                                     "     then   Y   =  - 0.00", "                   + 1234.50 * X1", ""));
    EXPECT_EQ(model.DispRules,
              "Fuzzy Rules|Rule 1:|    if      X1  is GaussianMF(  0.50   -0.25)|    then  Y = - 0.00|"
              "                    + 1234.50 * X1|");
}

TEST_F(Denfis, OneBarMovesForwardOverTheWholeRunAndOnlyWhenShown) {
    // A display mode other than 0 and 1 shows the bar without the console report.
    const DenfisModel model = train(series.head_rows(200), {.epochs = 3});
    const std::vector<std::pair<std::string, std::function<void(Progress&, double)>>> runs{
        {"new",
         [&](Progress& progress, double shown) {
             denfis1(series.head_rows(200), {.epochs = 3, .dispmode = shown}, random, progress);
         }},
        {"on line",
         [&](Progress& progress, double shown) {
             denfis1(series.tail_rows(100), model, {.online = 1, .dispmode = shown}, random, progress);
         }},
        {"in passes",
         [&](Progress& progress, double shown) {
             denfis1(series.tail_rows(100), model, {.reepochs = 3, .online = 0, .dispmode = shown}, random,
                     progress);
         }},
    };
    for (const auto& [name, run] : runs) {
        test::RecordedProgress shown;
        run(shown, 0.5);
        EXPECT_TRUE(test::oneForwardBar(shown)) << name;
        test::RecordedProgress hidden;
        run(hidden, 0);
        EXPECT_EQ(hidden.bars, 0) << name;
    }
}

}  // namespace
}  // namespace brevak::ecos
