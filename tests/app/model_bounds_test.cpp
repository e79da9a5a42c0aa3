#include <fmt/format.h>

#include "ecos/classifier_windows/kept_classifier.h"
#include "ecos/classifiers/ecf.h"
#include "ecos/classifiers/ecmc.h"
#include "ecos/denfis/denfis.h"
#include "ecos/efunn/efunn.h"
#include "ecos/predictor_windows/predictor_window.h"
#include "learners/svm.h"
#include "optimise/general/problem.h"
#include "platform/neural/classifier.h"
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

Value with(Value model, const std::string& field, Value value) {
    Record& record = model.get<Record>();
    record.values.at(std::ranges::find(record.names, field) - record.names.begin()) = std::move(value);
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
         "the field EX has 301 rows, and should have at most 300, or be empty"},
        {"ECF Model", ecfLoaded(with(ecf, "Model", longest)),
         "in Model, a text of at most 4194304 characters is expected"},
        {"ECMC as saved", ecmcLoaded(ecmc), "loaded"},
        {"ECMC Error", ecmcLoaded(with(ecmc, "Error", arma::mat(151, 3))),
         "the field Error has 151 rows, and should have at most 150, or be empty"},
        {"ECMC Model", ecmcLoaded(with(ecmc, "Model", longest)),
         "in Model, a text of at most 4194304 characters is expected"},
        {"SVM as saved", svmLoaded(svm), "loaded"},
        {"SVM w", svmLoaded(with(svm, "w", arma::mat(75, 4))),
         "the field w has 4 columns, and should have at most 3"},
        {"SVM noclass", svmLoaded(with(svm, "noclass", toValue(4))),
         "noclass = 4 takes 4 classifiers, where w, gamma, Ns and para have 3, 3, 3 and 3"},
        {"SVM SVs", svmLoaded(with(svm, "SVs", arma::mat(4, 7))),
         fmt::format(
             "the fields w and SVs do not agree: w is {} x {}, and SVs has 7 columns, where it should "
             "have {}, or be empty",
             fieldOf(svm, "w").get<arma::mat>().n_rows, fieldOf(svm, "w").get<arma::mat>().n_cols,
             fieldOf(svm, "w").get<arma::mat>().n_elem)},
        {"DENFIS as saved", denfisLoaded(denfis), "loaded"},
        {"DENFIS Teach", denfisLoaded(with(denfis, "Teach", arma::mat(301, 1))),
         "the field Teach is 301 x 1, and should be 300 x 1 or 1 x 300, or be empty"},
        // A count that disagrees with the fields that it sizes is blamed, where they agree with each other.
        {"DENFIS rn", denfisLoaded(with(denfis, "rn", toValue(rules + 1))),
         fmt::format("the field rn is {}, where Rm0 and Rm, which it sizes, have {} rows", rules + 1, rules)},
        {"DENFIS P", denfisLoaded(with(denfis, "P", toValue(oneRuleMore))),
         fmt::format("the field P has {} columns, and should have {}", rules + 1, rules)},
        {"DENFIS Fun", denfisLoaded(with(denfis, "Fun", toValue(longFunctions))),
         "in Fun, each item has 6 rows, and should have 5"},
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

}  // namespace
}  // namespace brevak
