#include "crossval/accuracy.h"
#include "crossval/report.h"
#include "crossval/validation.h"
#include "ecos/classifiers/distances.h"
#include "ecos/classifiers/ecf.h"
#include "ecos/denfis/model.h"
#include "learners/svm.h"
#include "platform/files/mat_file.h"
#include "platform/files/record.h"
#include "platform/numeric/ordering.h"
#include "shell/data/samples.h"
#include "support/fixtures.h"

namespace brevak::crossval {
namespace {

using test::near;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::ThrowsMessage;
using Sessions = std::vector<CvSession>;

constexpr const char* linear = "Multiple Linear Regression";
constexpr const char* svm = "Support Vector Machine";
constexpr const char* ecf = "Evolving Classificaiton Function";
constexpr const char* ecmc = "Evolving Clustering Method for Classification";

class CrossValidation : public testing::Test {
protected:
    void use(const Method& method) {
        settings.method = &method;
        settings.param = method.defaults();
    }
    void predictBy(const char* label) { use(findMethod(Task::Prediction, label)); }
    void classifyBy(const char* label) { use(findMethod(Task::Classification, label)); }

    Sessions create(const arma::mat& data) {
        return createsessions(settings, {"data", data}, random).sessions;
    }

    Sessions run(const arma::mat& data) {
        Sessions sessions = create(data);
        for (CvSession& session : sessions) validatenetwork(session, random);
        return sessions;
    }

    /// Runs one session on data that are not normalised.
    CvSession runOn(const arma::mat& traindata, const arma::mat& testdata) {
        settings.normalise = false;
        settings.folds =
            static_cast<double>(testdata.n_rows) / static_cast<double>(testdata.n_rows + traindata.n_rows);
        CvSession session = create(arma::join_cols(testdata, traindata)).front();
        validatenetwork(session, random);
        return session;
    }

    static double mean(Measure measure, const Sessions& sessions) {
        double sum = 0;
        for (const CvSession& session : sessions) sum += accuracy(measure, session);
        return sum / static_cast<double>(sessions.size());
    }

    const arma::mat iris = test::example("iris.txt");
    const arma::mat series = test::example("mackey_glass.txt");
    CvSettings settings{.folds = 5};
    Random random{1};
};

TEST_F(CrossValidation, PredictsMackeyGlass) {
    predictBy(linear);
    const Sessions sessions = run(series);
    EXPECT_NEAR(mean(Measure::Rmse, sessions), 0.0966983, 5e-8);
    EXPECT_NEAR(mean(Measure::Ndei, sessions), 0.425788, 5e-7);
    EXPECT_NEAR(mean(Measure::Mae, sessions), 0.0804412, 5e-8);

    settings.trainmode = choice::squareRoot;
    EXPECT_NEAR(mean(Measure::Rmse, run(series)), 0.00516473, 5e-9);
    predictBy("Weighted K Nearest Neighbour");  // which ignores the training mode
    EXPECT_NEAR(mean(Measure::Rmse, run(series)), 0.0115577, 5e-8);
}

TEST_F(CrossValidation, ClassifiesIris) {
    classifyBy(linear);
    EXPECT_THAT(report(run(iris)),
                IsSupersetOf({"49   1   0", " 1  22  20", " 0  27  30", "67.33 +/- 29.00 %",
                              "Class 2 : 44.00 %", "Class Performance Variance : 0.41"}));
    settings.resamplemode = SplitMode::Interleave;
    classifyBy(ecf);
    EXPECT_THAT(report(run(iris)), IsSupersetOf({"M of N  : 3", "94.00 +/- 4.35 %"}));
    classifyBy(linear);
    settings.feature_selection = choice::signalNoiseRatio;
    settings.feature_num = 2;
    EXPECT_THAT(report(run(iris)), IsSupersetOf({"Number of features used: 2", "78.67 +/- 6.06 %"}));
}

TEST_F(CrossValidation, EveryMethodLearnsInBothModes) {
    settings.resamplemode = SplitMode::Interleave;
    settings.folds = 3;
    for (const Method& method : methods()) {
        for (const char* trainmode : {choice::inductive, "30"}) {
            SCOPED_TRACE(method.label + " " + taskName(method.task) + " " + trainmode);
            use(method);
            settings.trainmode = trainmode;
            if (settings.classifies()) {
                EXPECT_GT(mean(Measure::Overall, run(iris)), 0.75);
            } else {
                EXPECT_LT(mean(Measure::Ndei, run(series.head_rows(150))), 0.8);
            }
        }
    }
}

TEST_F(CrossValidation, ThreeNeighboursDoNotEndASession) {
    settings.resamplemode = SplitMode::Interleave;
    settings.trainmode = choice::twoEighths;
    for (const Method& method : methods()) {
        use(method);
        EXPECT_NO_THROW(report(run(settings.classifies() ? iris : series.head_rows(60)))) << method.label;
    }
}

TEST_F(CrossValidation, CutsFoldsAndSizesNeighbourhoods) {
    classifyBy(linear);
    for (const auto& [rule, size] : {std::pair{choice::squareRoot, 12},
                                     {choice::twoEighths, 3},
                                     {choice::threeEighths, 7},
                                     {choice::smallestClass, 50},
                                     {"9", 9}}) {
        settings.trainmode = rule;
        EXPECT_EQ(create(iris).front().plan->trainsize, size) << rule;
    }

    const arma::mat five{{0, 1}, {2, 1}, {4, 3}, {6, 3}, {8, 3}};
    settings.folds = 3;
    settings.resamplemode = SplitMode::Interleave;
    const CvSession second = create(five).at(1);
    EXPECT_EQ(second.line(), "2/3 | Transductive data-Multiple Linear Regression:Classification");
    EXPECT_TRUE(near(second.data().traindata, {{0, 1}, {0.75, 3}, {0.5, 3}}));
    EXPECT_TRUE(near(second.data().testdata, {{0.25, 1}, {1, 3}}));
    EXPECT_THAT([&] { run(five); }, ThrowsMessage<std::exception>(HasSubstr("9 of the session's 3")));

    settings.trainmode = choice::inductive;
    settings.folds = 8;
    EXPECT_TRUE(run(five).back().poutput->is_empty());
}

TEST_F(CrossValidation, AnswersWithTheDatasetsLabels) {
    settings.folds = 3;
    for (const char* label : {ecf, ecmc, svm}) {
        classifyBy(label);
        CvSession unseenClass = create(iris).front();
        validatenetwork(unseenClass, random);
        EXPECT_EQ(accuracy(Measure::Overall, unseenClass), 0) << label;
        EXPECT_GE(unseenClass.poutput->min(), 2) << label;
    }

    settings.trainmode = "4";
    for (const char* label : {ecf, ecmc}) {
        classifyBy(label);
        const CvSession local = runOn({{0, 2}, {0.1, 2}, {1, 5}, {2, 7}, {9, 1}}, {{2, 7}, {1, 5}});
        EXPECT_TRUE(near(*local.poutput, arma::vec{7, 5})) << label;
    }
    const CvSession oneClass = runOn({{0, 4}, {1, 4}}, {{2, 1}});
    EXPECT_TRUE(near(*oneClass.poutput, arma::vec{4}));
    EXPECT_FALSE(oneClass.model);

    // A support vector session saves its model as one that answers those labels itself, as windows know no
    // others: trained on the last two classes, and of the last test sample's neighbours.
    classifyBy(svm);
    settings.trainmode = choice::inductive;
    CvSession unseenClass = create(iris).front();
    validatenetwork(unseenClass, random);
    settings.trainmode = "4";
    const CvSession local =
        runOn({{0, 2}, {0.1, 2}, {1, 5}, {2, 7}, {9, 1}, {2.1, 7}}, {{2, 7}, {0.05, 2}, {1.2, 5}});
    for (const CvSession* session : {static_cast<const CvSession*>(&unseenClass), &local}) {
        // A local model is that of the last test sample.
        const arma::mat tested =
            session == &local ? local.data().testdata.tail_rows(1) : unseenClass.data().testdata;
        const auto saved = fromValue<learners::SvmModel>(savedModel(*session));
        EXPECT_TRUE(near(learners::bvak_svmclass(inputsOf(tested), saved).labels,
                         session->poutput->tail(tested.n_rows)));
    }
}

TEST_F(CrossValidation, NeighboursFollowTheDistanceAndThePreviousOrder) {
    classifyBy(linear);
    settings.trainmode = "1";
    EXPECT_TRUE(near(*runOn({{0, 1}, {2, 2}}, {{1, 1}, {2, 1}, {1, 1}}).poutput, arma::vec{1, 2, 2}));

    const arma::mat traindata{{2, 2, 1}, {0, 3, 2}};
    EXPECT_EQ(runOn(traindata, {{0, 0, 1}}).poutput->front(), 1);
    settings.distance_measure = choice::manhattan;
    EXPECT_EQ(runOn(traindata, {{0, 0, 1}}).poutput->front(), 2);
}

TEST_F(CrossValidation, FuzzyPredictorsGetTheirParametersAndNeverTheAnswer) {
    predictBy("Dynamic Evolving Neuro-Fuzzy Inference System");
    const arma::mat traindata = series.head_rows(60);
    const auto denfis = fromValue<ecos::DenfisModel>(savedModel(runOn(traindata, series.row(60))));
    EXPECT_THAT((std::array{denfis.Epochs, denfis.ReEpochs, denfis.MofN}), ElementsAre(2, 2, 4));

    predictBy("Evolving Fuzzy Neural Networks");
    settings.param.back() = "Yes";  // recurrent
    for (const char* trainmode : {choice::inductive, "20"}) {
        settings.trainmode = trainmode;
        EXPECT_TRUE(near(*runOn(traindata, series.row(60)).poutput,
                         *runOn(traindata, withPlaceholderTarget(inputsOf(series.row(60)))).poutput));
    }
}

TEST_F(CrossValidation, AFailedRunLeavesNoResults) {
    classifyBy(ecf);
    settings.param.front() = "wide";
    CvSession session = create(iris).front();
    session.poutput = session.testTargets();
    EXPECT_THAT([&] { validatenetwork(session, random); },
                ThrowsMessage<std::exception>(HasSubstr("\"Maximum Influence Field\" must be a number")));
    EXPECT_FALSE(session.poutput);

    const arma::mat damaged{{arma::datum::nan, 1}, {1, 2}, {2, 1}};
    classifyBy(svm);
    EXPECT_THROW(runOn(damaged, {{1, 1}}), DataRefused);
    predictBy(linear);
    EXPECT_THAT([&] { runOn(damaged, {{1, 1}}); }, ThrowsMessage<std::exception>(HasSubstr("finite")));
}

TEST_F(CrossValidation, AveragesOnlyTheTestedClasses) {
    classifyBy(linear);
    settings.folds = 0.8;
    CvSession session = create({{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 4}}).front();
    session.poutput = arma::vec{1, 2, 1, 3};
    EXPECT_DOUBLE_EQ(accuracy(Measure::Overall, session), 0.75);
    EXPECT_DOUBLE_EQ(accuracy(Measure::Average, session), 5.0 / 6);
    EXPECT_THAT(report({&session, 1}), IsSupersetOf({"Fold 1/1 : 75.00 %", "75.00 +/- 0.00 %",
                                                     "Class 4 : NaN %", "Class Performance Variance : NaN"}));
}

TEST_F(CrossValidation, ReportsLeaveOneOutPrediction) {
    predictBy(linear);
    settings.folds = 3;
    settings.trainmode = "2";
    const Sessions sessions = run({{0, 0}, {1, 1}, {2, 4}});
    EXPECT_THAT(
        report(std::span(sessions).last(2)),
        ElementsAre(
            "====== Brevak Plus Cross Validation Report ======", " ",
            "Modelling Method: Transductive Multiple Linear Regression", "Transductive sample size : 2",
            "Distance measurement: Euclidean Distance",
            "Feature Extraction Method: ", "Number of features used: All Features", " ",
            "=== Parameters settings ===", "Not Applicable for this method.", " ",
            "=== Error measure for each fold ===", "Fold 1/2    RMSE: 1.00    NDEI: Inf     MAE: 1.00",
            "Fold 2/2    RMSE: 2.00    NDEI: Inf     MAE: 2.00", " ", "Average Root Mean Square Error : 1.50",
            "Average Non-Dimensional Error Index : Inf", "Average Mean Absolute Error : 1.50"));
}

/// The bytes of the file that Save Network writes of `model`, after the header's text, which holds the time
/// of writing to the second.
std::string savedFile(const Value& model) {
    const test::ScratchFolder folder;
    writeMatFile(folder / "model.mat", {{"res", model}});
    constexpr std::size_t headerText = 116;
    return folder.read("model.mat").substr(headerText);
}

struct KeptCase {
    Task task;
    const char* label;
    bool retrains;  ///< whether a session keeps the recipe of its model, not the model
    std::vector<const char*>
        rebuilt;  ///< of a model kept, the fields that it takes from the data it is given
};

TEST_F(CrossValidation, AKeptModelSavesTheSameFileAndHoldsNoCopyOfItsData) {
    using enum Task;
    const std::vector<KeptCase> cases{
        {Prediction, linear, false, {}},
        {Prediction, "Logarithmic Regression", false, {"Out", "Errs"}},
        {Prediction, "Multi-Layer Perceptron", false, {}},
        {Prediction, "Radial Basis Function", false, {}},
        {Prediction, "Dynamic Evolving Neuro-Fuzzy Inference System", true, {}},
        {Classification, linear, false, {}},
        {Classification, svm, false, {"SVs"}},
        {Classification, "Multi-Layer Perceptron", false, {}},
        {Classification, "Radial Basis Function", false, {}},
        {Classification, ecf, true, {}},
        {Classification, ecmc, true, {}},
    };
    // A two-valued input, which DENFIS scales with random draws. Iris has equal samples, which either of them
    // gives back.
    arma::mat someSeries = series.rows(0, 149);
    someSeries.col(1) = arma::floor(someSeries.col(1) * 8) - 2 * arma::floor(someSeries.col(1) * 4);
    const arma::mat samples[] = {someSeries, iris};
    for (const KeptCase& each : cases) {
        const Method& method = findMethod(each.task, each.label);
        const arma::mat& training = samples[each.task == Classification];
        const crossval::Run learning{each.task == Classification ? 3U : 0U, random, Progress::none()};
        const Model model = method.prepare(Answers(method.items, method.defaults()))(training, learning);
        const Saver kept = model.keep(training);
        // Between the two, the draws move on, and so does the processor time that a training records.
        random.randperm(100);
        EXPECT_TRUE(savedFile(kept(training, Progress::none())) == savedFile(model.saved())) << each.label;

        // Given other data, the model trained again or what the kept model rebuilds follows them.
        arma::mat moved = training + 0.25;
        if (each.task == Classification) moved.tail_cols(1) = training.tail_cols(1) + 1;
        const Value full = model.saved();
        const Value fromMoved = kept(moved, Progress::none());
        if (each.retrains) {
            EXPECT_TRUE(savedFile(fromMoved) != savedFile(full)) << each.label;
        }
        for (const char* field : each.rebuilt) {
            EXPECT_TRUE(savedFile(*fromMoved.as<Record>()->find(field)) !=
                        savedFile(*full.as<Record>()->find(field)))
                << each.label << " " << field;
        }
    }
}

/// Its file, times of training aside.
std::string untimedFile(const Value& saved) {
    auto network = fromValue<ecos::EcfNetwork>(saved);
    network.TrainTime = network.Time0 = 0;
    return savedFile(toValue(network));
}

TEST_F(CrossValidation, SavesWhatTheSessionsModelLearned) {
    classifyBy(ecf);
    const arma::mat some = iris.rows(arma::regspace<arma::uvec>(0, 5, 149));
    settings.folds = static_cast<double>(some.n_rows);
    struct Mode {
        std::string trainmode;
        std::string feature_selection;
    };
    for (const auto& [trainmode, feature_selection] :
         {Mode{choice::inductive, ""}, Mode{"12", ""}, Mode{choice::inductive, choice::signalNoiseRatio}}) {
        settings.trainmode = trainmode;
        settings.feature_selection = feature_selection;
        settings.feature_num = 2;
        Sessions sessions = create(some);
        CvSession& session = sessions.at(20);
        validatenetwork(session, random);
        ASSERT_TRUE(session.model) << trainmode;

        // Learned again by hand: all training samples, or the nearest, of the last two classes.
        const SessionData data = session.data();
        arma::mat learned = data.traindata;
        if (!settings.inductive()) {
            const arma::vec distances =
                ecos::ndist(inputsOf(data.traindata), inputsOf(data.testdata), ecos::Distance::Euclidean);
            learned = data.traindata.rows(sortOrder(distances).head(12));
            ASSERT_TRUE(near(arma::unique(targetsOf(learned)), arma::vec{2, 3}));
        }
        const Method& method = *settings.method;
        const auto trained = [&](const arma::mat& samples) {
            return method
                .prepare(Answers(method.items, settings.param))(samples, {3, random, Progress::none()})
                .saved();
        };
        const Value saved = savedModel(session);
        EXPECT_TRUE(untimedFile(saved) == untimedFile(trained(learned))) << trainmode << feature_selection;
        if (settings.inductive()) continue;

        // The session's own model learned those classes numbered from 1, and is the same but for the label of
        // the first: the saved one answers with the labels.
        learned.tail_cols(1) -= 1;
        auto own = fromValue<ecos::EcfNetwork>(trained(learned));
        own.MinOutput = 2;
        EXPECT_TRUE(untimedFile(toValue(own)) == untimedFile(saved));
    }
}

}  // namespace
}  // namespace brevak::crossval
