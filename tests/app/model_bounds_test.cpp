#include <fmt/format.h>

#include "ecos/classifier_windows/kept_classifier.h"
#include "ecos/classifiers/ecf.h"
#include "ecos/classifiers/ecmc.h"
#include "ecos/denfis/denfis.h"
#include "ecos/efunn/efunn.h"
#include "ecos/predictor_windows/predictor_window.h"
#include "learners/svm.h"
#include "networks/rbf.h"
#include "optimise/general/problem.h"
#include "platform/neural/classifier.h"
#include "platform/neural/mlp.h"
#include "shell/frame/model_files.h"
#include "support/fixtures.h"

// Model files that a window's own writer never makes: a sound model but for one field, larger than the
// model's counts, or the largest text, allow. Each is refused as its window loads it, naming the field and
// the bound that it breaks.

namespace brevak {
namespace {

using ecos::EcfNetwork;
using ecos::EcmcNetwork;
using ecos::KeptClassifier;
using ecos::KeptPredictor;

/// `model` with `field`, or with a field of a record within it such as net.nin, replaced by `value`.
Value with(Value model, const std::string& field, Value value) {
    Record& record = model.get<Record>();
    const std::size_t dot = field.find('.');
    Value& slot =
        record.values.at(std::ranges::find(record.names, field.substr(0, dot)) - record.names.begin());
    slot = dot == std::string::npos ? std::move(value) : with(slot, field.substr(dot + 1), std::move(value));
    return model;
}

/// The fields of `model`, and of each single record within it, in reverse order.
Value reversed(Value model) {
    if (auto* record = model.as<Record>(); record && record->rows * record->columns == 1) {
        std::ranges::reverse(record->names);
        std::ranges::reverse(record->values);
        for (Value& value : record->values) value = reversed(std::move(value));
    }
    return model;
}

const Record& recordOf(const Value& model) {
    return model.get<Record>();
}

const Value& fieldOf(const Value& model, const std::string& field) {
    return *recordOf(model).find(field, 0);
}

/// Writes `model` as `variable` and loads it as a `Model`, checked by `check` as its window checks it: the
/// text of the refusal, or "loaded".
template <class Model>
std::string loaded(const Value& model, const std::string& variable, const auto& check) {
    const test::ScratchFolder folder;
    writeMatFile(folder / "model.mat", {{variable, model}});
    try {
        readModel<Model>(folder / "model.mat", variable, check);
        return "loaded";
    } catch (const Misfit& misfit) {
        return misfit.what();
    }
}

TEST(ModelBounds, AFieldBeyondItsBoundIsRefusedNamingTheBound) {
    const arma::mat iris = test::example("iris.txt");
    const Value ecf = toValue(KeptClassifier<EcfNetwork>{ecos::ecf41(iris)});
    const Value ecmc = toValue(KeptClassifier<EcmcNetwork>{ecos::ecmc2(iris)});
    Random random(1);
    learners::SvmModel machine =
        learners::bvak_svmchoice(iris.head_cols(4), iris.col(4), learners::KernelChoice::Gaussian, 1, random);
    machine.noclass = 3;
    const Value svm = toValue(machine);
    const arma::mat& weights = fieldOf(svm, "w").get<arma::mat>();
    const Value denfis = toValue(KeptPredictor<ecos::DenfisModel>{
        ecos::denfis1(test::example("mackey_glass.txt").head_rows(300), {.dispmode = 0}, random)});
    const auto rules = static_cast<arma::uword>(fieldOf(denfis, "rn").get<arma::mat>()(0));
    const auto inputs = static_cast<arma::uword>(fieldOf(denfis, "Ine").get<arma::mat>()(0));
    const arma::uword ruleCharacters =
        (rules * inputs * 2 + rules * 2 + 2) * ecos::DenfisModel::mostRuleLineCharacters;
    const Value problem = optimise::problemRecord({"X1+X2", std::vector<optimise::ProblemVariable>(2)});
    const std::string longest(mostCharacters + 1, 'a');

    const auto ecfLoaded = [](const Value& model) {
        return loaded<KeptClassifier<EcfNetwork>>(
            model, "res", [](const KeptClassifier<EcfNetwork>& read) { read.network.check(); });
    };
    const auto ecmcLoaded = [](const Value& model) {
        return loaded<KeptClassifier<EcmcNetwork>>(
            model, "res", [](const KeptClassifier<EcmcNetwork>& read) { read.network.check(); });
    };
    const auto svmLoaded = [](const Value& model) {
        return loaded<OrEmpty<learners::SvmModel>>(model, "svmnet",
                                                   [](const OrEmpty<learners::SvmModel>& read) {
                                                       if (read) read->check();
                                                   });
    };
    const auto denfisLoaded = [](const Value& model) {
        return loaded<KeptPredictor<ecos::DenfisModel>>(
            model, "res", [](const KeptPredictor<ecos::DenfisModel>& read) { read.model.check(); });
    };
    const Value efunn = toValue(KeptPredictor<ecos::EfunnNetwork>{
        ecos::efunn(test::example("mackey_glass.txt").head_rows(100), {.dispmode = 0})});
    const auto efunnLoaded = [](const Value& model) {
        return loaded<KeptPredictor<ecos::EfunnNetwork>>(
            model, "res", [](const KeptPredictor<ecos::EfunnNetwork>& read) { read.model.check(); });
    };
    const auto problemLoaded = [](const Value& model) {
        return loaded<optimise::Problem>(model, "save_handles", [](const optimise::Problem&) {});
    };
    std::vector<arma::mat> oneRuleMore(rules + 1, arma::mat(5, 5));
    std::vector<arma::vec> longFunctions(rules, arma::vec(6));
    const struct {
        std::string what;
        std::string outcome;
        std::string refusal;
    } cases[] = {
        {"ECF as saved", ecfLoaded(ecf), "loaded"},
        // 150 samples trained once: Nd + TrainSap rows, as continued training and a recall can leave
        {"ECF EX", ecfLoaded(with(ecf, "EX", arma::mat(301, 8))),
         "the fields TrainSap and EX do not agree: TrainSap is 150, and EX has 301 rows, where it should "
         "have at "
         "most 300, or be empty"},
        {"ECF Model", ecfLoaded(with(ecf, "Model", longest)),
         "in Model, a text of at most 4194304 characters is expected"},
        {"ECMC as saved", ecmcLoaded(ecmc), "loaded"},
        {"ECMC Error", ecmcLoaded(with(ecmc, "Error", arma::mat(151, 3))),
         "the field Error has 151 rows, and should have at most 150, or be empty"},
        {"ECMC Model", ecmcLoaded(with(ecmc, "Model", longest)),
         "in Model, a text of at most 4194304 characters is expected"},
        {"SVM as saved", svmLoaded(svm), "loaded"},
        {"SVM w", svmLoaded(with(svm, "w", arma::mat(75, 4))),
         "the fields noclass and w do not agree: noclass is 3, and w has 4 columns, where it should have at "
         "most "
         "3"},
        {"SVM noclass", svmLoaded(with(svm, "noclass", toValue(4))),
         "noclass = 4 takes 4 classifiers, where w, gamma, Ns and para have 3, 3, 3 and 3"},
        // Where SVs and w disagree, Ns, which they both must fit, tells which is wrong.
        {"SVM SVs", svmLoaded(with(svm, "SVs", arma::mat(4, 7))),
         fmt::format("the field SVs has 7 columns, and should have {}, or be empty", weights.n_elem)},
        {"SVM w a row short", svmLoaded(with(svm, "w", arma::mat(weights.head_rows(weights.n_rows - 1)))),
         fmt::format("the field w is {} x {}, where SVs has {} columns, and the items of Ns add up to {}",
                     weights.n_rows - 1, weights.n_cols, weights.n_elem, weights.n_elem)},
        {"SVM w a row short, Ns first",
         svmLoaded(reversed(with(svm, "w", arma::mat(weights.head_rows(weights.n_rows - 1))))),
         fmt::format("the field w is {} x {}, where SVs has {} columns, and the items of Ns add up to {}",
                     weights.n_rows - 1, weights.n_cols, weights.n_elem, weights.n_elem)},
        {"SVM SVs and Ns", svmLoaded(with(with(svm, "SVs", arma::mat(4, 7)), "Ns", arma::mat{{1, 1, 1}})),
         fmt::format(
             "the fields w and SVs do not agree: w is {} x {}, and SVs has 7 columns, where it should "
             "have {}, or be empty",
             weights.n_rows, weights.n_cols, weights.n_elem)},
        {"DENFIS as saved", denfisLoaded(denfis), "loaded"},
        {"DENFIS Teach", denfisLoaded(with(denfis, "Teach", arma::mat(301, 1))),
         "the field Teach is 301 x 1, and should be 300 x 1 or 1 x 300, or be empty"},
        // A count that disagrees with the fields that it sizes is blamed, where they agree with each other.
        {"DENFIS rn", denfisLoaded(with(denfis, "rn", toValue(rules + 1))),
         fmt::format("the field rn is {}, where Rm0 and Rm, which it sizes, have {} rows", rules + 1, rules)},
        {"DENFIS P", denfisLoaded(with(denfis, "P", toValue(oneRuleMore))),
         fmt::format("the field P has {} columns, and should have {}", rules + 1, rules)},
        {"DENFIS Fun", denfisLoaded(with(denfis, "Fun", toValue(longFunctions))),
         "Fun{1} has 6 rows, and should have 5"},
        // Every command takes each rule's P and function.
        {"DENFIS Fun empty", denfisLoaded(with(denfis, "Fun", toValue(std::vector<arma::vec>()))),
         fmt::format("the field Fun is 0 x 0, and should have 1 row and {} columns", rules)},
        {"DENFIS P empty", denfisLoaded(with(denfis, "P", toValue(std::vector<arma::mat>()))),
         fmt::format("the field P is 0 x 0, and should have 1 row and {} columns", rules)},
        {"DENFIS ExtractedRules",
         denfisLoaded(with(denfis, "ExtractedRules", std::string(ruleCharacters + 1, 'a'))),
         fmt::format("the field ExtractedRules has {} characters, and should have at most {}, or be empty",
                     ruleCharacters + 1, ruleCharacters)},
        {"DENFIS Model", denfisLoaded(with(denfis, "Model", longest)),
         "in Model, a text of at most 4194304 characters is expected"},
        {"EFuNN as saved", efunnLoaded(efunn), "loaded"},
        {"EFuNN Version", efunnLoaded(with(efunn, "Version", toValue(4))),
         "the field Version should be 1, 2 or 3"},
        {"EFuNN Epochs", efunnLoaded(with(efunn, "Epochs", toValue(0))),
         "the fields MF, MofN and Epochs should be 2 or more, 1 or more and 1 or more"},
        {"ECMC where a bare ECF is read",
         loaded<EcfNetwork>(toValue(ecos::ecmc2(iris)), "res", [](const EcfNetwork& read) { read.check(); }),
         "it holds an ECMC model, and this window takes ECF models"},
        {"problem as saved", problemLoaded(problem), "loaded"},
        {"problem FitFunc", problemLoaded(with(problem, "FitFunc", longest)),
         "in FitFunc, a text of at most 4194304 characters is expected"},
    };
    for (const auto& [what, outcome, refusal] : cases) {
        EXPECT_EQ(outcome,
                  refusal == "loaded" ? refusal : "model.mat does not fit this window: " + refusal + ".")
            << what;
    }
}

TEST(ModelBounds, ACountThatNoFieldFitsIsBlamedWhateverTheOrderOfTheFields) {
    const arma::mat iris = test::example("iris.txt");
    Random random(1);
    const Value ecf = toValue(KeptClassifier<EcfNetwork>{.network = ecos::ecf41(iris), .classdata = iris});
    const Value ecmc = toValue(KeptClassifier<EcmcNetwork>{.network = ecos::ecmc2(iris), .classdata = iris});
    learners::SvmModel machine =
        learners::bvak_svmchoice(iris.head_cols(4), iris.col(4), learners::KernelChoice::Gaussian, 1, random);
    machine.noclass = 3;
    const Value svm = toValue(machine);
    const Value denfis = toValue(KeptPredictor<ecos::DenfisModel>{
        ecos::denfis1(test::example("mackey_glass.txt").head_rows(300), {.dispmode = 0}, random)});
    const Value rbf = toValue(networks::rbf(4, 5, 3, "gaussian", random));
    const Value perceptron = toValue(ClassifierRecord<MlpNetwork>{3, mlp(4, 5, 3, "softmax", random)});
    const auto rules = static_cast<arma::uword>(fieldOf(denfis, "rn").get<arma::mat>()(0));

    const auto refusal = []<class Model>(const Value& model, const auto& check) {
        return loaded<Model>(model, "res", check);
    };
    const auto ecfRefusal = [&](const Value& model) {
        return refusal.operator()<KeptClassifier<EcfNetwork>>(
            model, [](const KeptClassifier<EcfNetwork>& read) { read.network.check(); });
    };
    const auto ecmcRefusal = [&](const Value& model) {
        return refusal.operator()<KeptClassifier<EcmcNetwork>>(
            model, [](const KeptClassifier<EcmcNetwork>& read) { read.network.check(); });
    };
    const auto svmRefusal = [&](const Value& model) {
        return refusal.operator()<learners::SvmModel>(model,
                                                      [](const learners::SvmModel& read) { read.check(); });
    };
    const auto denfisRefusal = [&](const Value& model) {
        return refusal.operator()<KeptPredictor<ecos::DenfisModel>>(
            model, [](const KeptPredictor<ecos::DenfisModel>& read) { read.model.check(); });
    };
    const auto rbfRefusal = [&](const Value& model) {
        return refusal.operator()<networks::RbfNetwork>(
            model, [](const networks::RbfNetwork& read) { checkModel(read); });
    };
    const auto perceptronRefusal = [&](const Value& model) {
        return refusal.operator()<ClassifierRecord<MlpNetwork>>(
            model, [](const ClassifierRecord<MlpNetwork>& read) { checkModel(read); });
    };
    const struct {
        std::string field;
        Value model;
        std::function<std::string(const Value&)> refusal;
        std::string blamed;  ///< the start of the refusal
    } cases[] = {
        {"Nx", with(ecf, "Nx", toValue(0x1p31)), ecfRefusal, "the field Nx is 2147483648, where classdata"},
        {"Nx", with(ecf, "Nx", toValue(0)), ecfRefusal, "the field Nx is 0, where classdata"},
        {"NumC", with(ecf, "NumC", toValue(0)), ecfRefusal, "the field NumC is 0, where "},
        {"NumC", with(ecf, "NumC", toValue(0x1p31)), ecfRefusal, "the field NumC is 2147483648, where w"},
        {"MF", with(ecf, "MF", toValue(0)), ecfRefusal, "the field MF is 0, where EX"},
        {"MF", with(ecf, "MF", toValue(0x1p31)), ecfRefusal, "the field MF is 2147483648, where EX"},
        {"Nd", with(ecf, "Nd", toValue(0)), ecfRefusal, "the field Nd is 0, where "},
        // A count of the network that sizes the fields of its classes' node sets names where they lie.
        {"TrainSap", with(ecf, "TrainSap", toValue(0)), ecfRefusal,
         "the field TrainSap is 0, where in w(1), "},
        {"MF", with(with(ecf, "MF", toValue(0)), "EX", toValue(arma::mat())), ecfRefusal,
         "the field MF is 0, where in w(1), w and barycenter, which it sizes, have 8 columns"},
        {"Nd", with(ecmc, "Nd", toValue(0x1p31)), ecmcRefusal, "the field Nd is 2147483648, where "},
        {"NumC", with(ecmc, "NumC", toValue(0)), ecmcRefusal, "the field NumC is 0, where "},
        {"Nx", with(ecmc, "Nx", toValue(0)), ecmcRefusal, "the field Nx is 0, where "},
        {"noclass", with(svm, "noclass", toValue(0)), svmRefusal, "the field noclass is 0, where w"},
        {"Nd", with(denfis, "Nd", toValue(0x1p31)), denfisRefusal, "the field Nd is 2147483648, where "},
        {"rn", with(denfis, "rn", toValue(0)), denfisRefusal, "the field rn is 0, where "},
        // Off by one, and confirmed by a second field: the first field's bound waits for it.
        {"rn", with(denfis, "rn", toValue(rules + 1)), denfisRefusal,
         fmt::format("the field rn is {}, where ", rules + 1)},
        {"nin", with(rbf, "nin", toValue(0)), rbfRefusal, "the field nin is 0, where c, which it sizes"},
        {"nin", with(rbf, "nin", toValue(0x1p31)), rbfRefusal, "the field nin is 2147483648, where c"},
        {"net.nin", with(perceptron, "net.nin", toValue(0)), perceptronRefusal,
         "in net, the field nin is 0, where w1, which it sizes, has 4 rows"},
        {"net.nin", with(perceptron, "net.nin", toValue(0x1p31)), perceptronRefusal,
         "in net, the field nin is 2147483648, where w1"},
        {"noclass", with(perceptron, "noclass", toValue(0x1p31)), perceptronRefusal,
         "the field noclass is 2147483648, where the network, which has an output for each class, has 3"},
        // A count of 1, or true, is named as any other: with both fields that break it, or with the one field
        // that it sizes, where nothing tells which of the two is wrong.
        {"NumC", with(ecf, "NumC", toValue(1)), ecfRefusal, "the field NumC is 1, where "},
        {"NumC", with(ecf, "NumC", Logical{arma::mat{1.0}}), ecfRefusal, "the field NumC is 1, where "},
        {"NumC", with(ecf, "NumC", toValue(4)), ecfRefusal,
         "the fields NumC and w do not agree: NumC is 4, and w has 3 columns"},
        {"Ine", with(denfis, "Ine", toValue(3)), denfisRefusal, "the field Ine is 3, where "},
        {"nin", with(rbf, "nin", toValue(1)), rbfRefusal,
         "the fields nin and c do not agree: nin is 1, and c has 4 columns"},
        {"net.nin", with(perceptron, "net.nin", toValue(1)), perceptronRefusal,
         "in net, the fields nin and w1 do not agree: nin is 1, and w1 has 4 rows"},
    };
    for (const auto& [field, model, refused, blamed] : cases) {
        for (const bool reverse : {false, true}) {
            EXPECT_THAT(refused(reverse ? reversed(model) : model),
                        testing::StartsWith("model.mat does not fit this window: " + blamed))
                << field << (reverse ? " after the fields it sizes" : "");
        }
    }
    // DENFIS's Nx sizes no field, but is always one more than its inputs, Ine.
    for (const double columns : {0.0, 1.0, 2.0, 0x1p31, 0x1p32 + 1, 0x1p53}) {
        for (const bool reverse : {false, true}) {
            const Value model = with(denfis, "Nx", toValue(columns));
            EXPECT_EQ(denfisRefusal(reverse ? reversed(model) : model),
                      fmt::format("model.mat does not fit this window: the field Nx is {}, and should be one "
                                  "more than Ine, which is 4.",
                                  static_cast<std::uint64_t>(columns)));
        }
    }
    // The texts in full. In the writer's order the node sets' centres break MF as EX does; in the reverse
    // they come before it, and are read only once the rest has been judged.
    EXPECT_EQ(
        ecfRefusal(with(ecf, "MF", toValue(1))),
        "model.mat does not fit this window: the field MF is 1, where EX and in w(1), w, which it sizes, "
        "have 8 columns.");
    EXPECT_EQ(ecfRefusal(reversed(with(ecf, "MF", toValue(1)))),
              "model.mat does not fit this window: the fields MF and EX do not agree: MF is 1, and EX has 8 "
              "columns, where it should have 4, or be empty.");
    EXPECT_EQ(ecfRefusal(with(ecf, "Nx", toValue(0x1p31))),
              "model.mat does not fit this window: the field Nx is 2147483648, where classdata, which it "
              "sizes, has 5 columns.");
    EXPECT_EQ(ecfRefusal(with(ecf, "NumC", toValue(0))),
              "model.mat does not fit this window: the field NumC is 0, where w has 3 columns and Out 4 "
              "columns, which it sizes.");
}

}  // namespace
}  // namespace brevak
