#include "ecos/efunn/efunn.h"

#include "platform/files/record.h"
#include "support/fixtures.h"

namespace brevak::ecos {
namespace {

EfunnNetwork train(const arma::mat& data, EfunnParameters parameters = {}) {
    parameters.dispmode = 0;
    return efunn(data, parameters);
}

TEST(Efunn, LearnsAndRecallsTheSeries) {
    const arma::mat series = test::example("mackey_glass.txt");
    const struct {
        EfunnParameters parameters;
        arma::uword rows;
        arma::uword nodes;
        double training, recall;
    } cases[] = {{{}, 1000, 196, 0.0454673, 0.0306091},
                 {{.version = 3}, 500, 155, 0.0271186, 0.00879471},
                 {{.pruning = 1}, 500, 34, 0.0722406, 0.147110}};
    for (const auto& run : cases) {
        const auto network =
            fromValue<EfunnNetwork>(toValue(train(series.head_rows(run.rows), run.parameters)));
        EXPECT_NO_THROW(network.check());
        EXPECT_EQ(network.rn, run.nodes);
        EXPECT_EQ(network.nrn - network.rn, network.prn.n_rows);
        EXPECT_NEAR(network.Rmse, run.training, 1e-7);
        EXPECT_NEAR(network.rmse.back(), network.Rmse, 1e-12);
        EXPECT_NEAR(efunns(series.tail_rows(run.rows), network).Rmse, run.recall, 1e-6);
    }
}

TEST(Efunn, ARecurrentNetworkNeverSeesASingleRowsTarget) {
    const arma::mat series = test::example("mackey_glass.txt");
    const EfunnNetwork network =
        efunn(series.rows(200, 299), train(series.head_rows(200), {.recurrent = 1}), {});
    arma::rowvec row = series.row(300);
    const double output = efunns(row, network).Out[0];
    row.back() = 99;
    EXPECT_EQ(efunns(row, network).Out[0], output);
    EXPECT_NEAR(output, series(300, 4), 0.3);
    EXPECT_EQ(network.TrainSap, 300U);
}

TEST(Efunn, FurtherTrainingStartsFromTheChosenNodesInTheirOrder) {
    const arma::mat series = test::example("mackey_glass.txt");
    EfunnNetwork network = train(series.head_rows(200));
    const arma::mat chosen = network.crn.rows(arma::uvec{4, 0, 2});
    network.ExtRn = {5, 1, 3};
    const EfunnNetwork further = efunn(series.rows(200, 299), network, {});
    EXPECT_NO_THROW(further.check());
    EXPECT_TRUE(further.ExtRn.is_empty());
    EXPECT_TRUE(arma::approx_equal(further.crn.head_rows(3), chosen, "absdiff", 0));
    EXPECT_EQ(further.nrn - further.rn, network.nrn - 3 + further.prn.n_rows - network.prn.n_rows);
}

TEST(Efunn, SelfTuningCombinesNodesInSelectionSortOrder) {
    EfunnNetwork network = train({{0, 0}, {1, 1}}, {.mf = 2, .mofn = 2, .version = 2});
    network.rn = 4;
    network.Mini = {0};
    network.Maxi = {1};
    network.Mint = 0;
    network.Maxt = 1;
    network.w1 = {{0.5, 0.5}, {0.2, 0.8}, {0.5, 0.5}, {0.9, 0.1}};  // activations at 0: the first column
    network.w2 = {{1, 0}, {1, 0}, {0, 1}, {1, 0}};
    network.sthr = arma::ones(1, 4);
    const arma::rowvec sample{0, 0};
    EXPECT_NEAR(efunns(sample, network).Out[0], 0.5 / 1.4, 1e-12);  // nodes 4 and 3, not 1
    network.sthr[1] = 0.1;
    EXPECT_EQ(efunns(sample, network).Out[0], 0);  // node 2 reaches its threshold and goes first
    network.w1.each_row() = arma::rowvec{0, 1};
    EXPECT_EQ(efunns(sample, network).Out[0], 0);  // nothing is active
}

TEST(Efunn, EveryVersionStaysFiniteOnFewSamplesAndConstants) {
    for (const double version : {1, 2, 3}) {
        for (const arma::mat& data : {arma::mat{1, 2, 3}, arma::mat{{1, 5, 2}, {2, 5, 2}, {3, 5, 2}}}) {
            const EfunnNetwork network = train(data, {.version = version});
            EXPECT_NO_THROW(network.check()) << version;
            EXPECT_TRUE(network.finite()) << version;
            EXPECT_TRUE(test::near(efunns(data, network).Out, data.col(2), 1e-9)) << version;
        }
    }
}

TEST(Efunn, OneBarMovesForwardOverAllPasses) {
    const arma::mat series = test::example("mackey_glass.txt").head_rows(200);
    test::RecordedProgress progress;
    efunn(series, {.epochs = 3, .dispmode = 0.5}, progress);
    EXPECT_TRUE(test::oneForwardBar(progress));
}

}  // namespace
}  // namespace brevak::ecos
