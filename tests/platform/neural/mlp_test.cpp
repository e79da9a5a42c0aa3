#include "platform/neural/mlp.h"

#include "platform/neural/classifier.h"
#include "platform/neural/consist.h"
#include "platform/neural/vectorised.h"
#include "support/fixtures.h"

namespace brevak::test {
namespace {

using testing::ElementsAre;
using testing::ThrowsMessage;

TEST(Vectorised, TanhAgreesWithTheLibraryOverTheWholeRange) {
    const arma::vec magnitudes =
        arma::join_cols(arma::logspace(-300, 300, 2001), arma::linspace(0, 25, 20001));
    const arma::mat values = arma::join_rows(magnitudes, -magnitudes);
    arma::mat actual = values;
    applyTanh(actual, {0, 0});
    const arma::mat expected = arma::tanh(values);
    EXPECT_TRUE(arma::all(arma::vectorise(arma::abs(actual - expected) <= 1e-15 * arma::abs(expected))));

    const double inf = arma::datum::inf;
    arma::mat special = arma::repmat(arma::rowvec{inf, -inf, arma::datum::nan, 1}, 9, 1);
    applyTanh(special, {0, 0, 0, -1});
    EXPECT_TRUE(near(special, arma::repmat(arma::rowvec{1, -1, arma::datum::nan, 0}, 9, 1), 0));
}

TEST(Vectorised, ExpAgreesWithTheLibraryAndOverflowsAndUnderflowsLikeIt) {
    const arma::vec values = arma::linspace(-745, 709.7, 30001);
    arma::mat actual = values;
    applyExp(actual);
    const arma::vec expected = arma::exp(values);
    const double denormal = std::numeric_limits<double>::denorm_min();
    EXPECT_TRUE(arma::all(arma::vec(arma::abs(actual - expected)) <= 5e-16 * expected + denormal));

    const double inf = arma::datum::inf;
    arma::mat special{inf, 1e300, 710, 0, -746, -1e300, -inf, arma::datum::nan};
    applyExp(special);
    EXPECT_TRUE(near(special, arma::rowvec{inf, inf, inf, 1, 0, 0, 0, arma::datum::nan}, 0));
}

TEST(Mlp, PacksItsWeightsColumnByColumn) {
    Random random(1);
    const arma::vec w = arma::regspace(1, 23);
    const MlpNetwork net = mlpunpak(mlp(4, 3, 2, "softmax", random), w);
    EXPECT_TRUE(near(net.w1.col(1), arma::vec{5, 6, 7, 8}));
    EXPECT_TRUE(near(net.b1, arma::rowvec{13, 14, 15}));
    EXPECT_TRUE(near(net.b2, arma::rowvec{22, 23}));
    EXPECT_TRUE(near(mlppak(net), w));
    EXPECT_THAT([&] { mlpunpak(net, w.head(22)); },
                ThrowsMessage<std::exception>("Invalid weight vector length"));
    EXPECT_THAT([&] { mlp(4, 3, 2, "Linear", random); },
                ThrowsMessage<std::exception>("Undefined output function. Exiting."));
}

TEST(Mlp, GradientIsTheSlopeOfTheErrorUnderAPriorAndAMask) {
    Random random(2);
    const arma::mat x = random.normalMatrix(4, 3);
    const arma::mat t{{1, 0}, {0, 1}, {0, 1}, {1, 0}};
    for (const char* function : {"linear", "logistic", "softmax"}) {
        MlpNetwork net = mlp(3, 2, 2, function, random, WeightPrior{{0.1, 0.3}, arma::eye(14, 2)}, 2);
        net.mask = arma::ones(net.nwts);
        (*net.mask)[1] = 0;
        const arma::vec w = netpak(net);
        arma::vec slopes(net.nwts - 1);
        for (arma::uword i = 0; i < w.n_elem; ++i) {
            arma::vec step(w.n_elem, arma::fill::zeros);
            step[i] = 1e-6;
            slopes[i] =
                (mlperr(netunpak(net, w + step), x, t) - mlperr(netunpak(net, w - step), x, t)) / 2e-6;
        }
        EXPECT_TRUE(near(mlpgrad(net, x, t), slopes, 1e-7)) << function;
        EXPECT_THAT([&] { netunpak(net, mlppak(net)); },
                    ThrowsMessage<std::exception>("Weight vector length does not match mask length"));
    }
}

TEST(Mlp, HugeOutputSumsKeepOutputsAndErrorFinite) {
    Random random(3);
    const arma::mat x(1, 1, arma::fill::ones);
    for (const char* function : {"logistic", "softmax"}) {
        for (const arma::rowvec& biases : {arma::rowvec{1e6, -1e6, 0}, arma::rowvec{1e6, 1e6, 1e6}}) {
            MlpNetwork net = mlp(1, 1, 3, function, random);
            net.b2 = biases;
            EXPECT_TRUE(std::isfinite(mlperr(net, x, arma::rowvec{0, 1, 0}))) << function;
            if (net.outfn == OutputFunction::Softmax) {
                EXPECT_NEAR(arma::accu(mlpfwd(net, x)), 1, 1e-9);
            }
        }
    }
}

TEST(Consist, ReportsTheFirstMismatch) {
    Random random(4);
    const MlpNetwork net = mlp(4, 3, 2, "linear", random);
    EXPECT_EQ(consist(net, "rbf", arma::mat(1, 5)), "Model type 'mlp' does not match expected type 'rbf'");
    EXPECT_EQ(consist(net, "", arma::mat(1, 5)),
              "Dimension of inputs 5 does not match number of model inputs 4");
    EXPECT_EQ(consist(net, "mlp", arma::mat(1, 4), arma::mat(2, 3)),
              "Dimension of outputs 3 does not match number of model outputs 2");
    EXPECT_EQ(consist(net, "mlp", arma::mat(1, 4), arma::mat(2, 2)),
              "Number of input patterns 1 does not match number of output patterns 2");
    EXPECT_EQ(consist(net, "mlp", arma::mat(2, 4), arma::mat(2, 2)), "");
}

TEST(ClassifierRecord, IsStoredWithItsNetworkOrAnEmptyOneAndCheckedWhenLoaded) {
    using Classifier = ClassifierRecord<MlpNetwork>;
    Random random(5);
    Classifier classifier{2, mlp(4, 3, 2, "softmax", random)};
    const Value stored = toValue(classifier);
    EXPECT_THAT(stored.as<Record>()->find("net")->as<Record>()->names,
                ElementsAre("type", "nin", "nhidden", "nout", "nwts", "outfn", "w1", "b1", "w2", "b2"));
    EXPECT_EQ(fromValue<Classifier>(stored).net->outfn, OutputFunction::Softmax);
    EXPECT_NO_THROW(checkModel(fromValue<Classifier>(stored)));

    const Value reset = toValue(Classifier{});
    EXPECT_THAT(reset.as<Record>()->names, ElementsAre("net"));
    EXPECT_FALSE(fromValue<Classifier>(reset).net);

    EXPECT_THROW(checkModel(Classifier{3, classifier.net}), Misfit);
    classifier.net->w2.shed_row(0);
    EXPECT_THROW(checkModel(classifier), Misfit);
}

TEST(StoredNames, ATextLongerThanTheLongestNameIsRefusedAndAnUnknownNameIsQuotedByItsFirstLine) {
    Random random(5);
    const Value stored = toValue(mlp(4, 3, 2, "softmax", random));
    const auto withField = [&](const std::string& field, const std::string& text) {
        Record record = *stored.as<Record>();
        const auto at = std::ranges::find(record.names, field) - record.names.begin();
        record.values[at] = text;
        return Value(record);
    };
    // The longest output function is "logistic", and the longest network type "mlp" or "rbf".
    const std::pair<Value, std::string> misfits[] = {
        {withField("outfn", "logistics"), "in outfn, a text of at most 8 characters is expected"},
        {withField("type", "mlps"), "the field type has 4 characters, and should have at most 3"},
        {withField("outfn", "tan\nh"), "in outfn, Unknown activation function tan..."},
    };
    for (const auto& [value, misfit] : misfits) {
        EXPECT_THAT([&] { fromValue<MlpNetwork>(value); }, ThrowsMessage<Misfit>(misfit)) << misfit;
    }
    MlpNetwork net = fromValue<MlpNetwork>(stored);
    net.type = "r\nb";
    EXPECT_EQ(consist(net, "mlp"), "Model type 'r...' does not match expected type 'mlp'");
    EXPECT_EQ(quotedLine(std::string(100, 'a')), std::string(mostQuoted, 'a') + "...");
    EXPECT_EQ(quotedLine("\u00e9" + std::string(mostQuoted, 'a')),
              "\u00e9" + std::string(mostQuoted - 1, 'a') + "...");
}

}  // namespace
}  // namespace brevak::test
