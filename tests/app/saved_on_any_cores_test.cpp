#include <fmt/format.h>
#include <fmt/ranges.h>
#include <iostream>

#include "crossval/windows/crossval_window.h"
#include "ecos/classifier_windows/classification_window.h"
#include "ecos/clustering/windows/clustering_windows.h"
#include "ecos/predictor_windows/predictor_windows.h"
#include "learners/windows/learner_windows.h"
#include "networks/windows/network_windows.h"
#include "optimise/classifier/windows/classifier_optimisers.h"
#include "platform/files/mat_file.h"
#include "platform/numeric/free_cores.h"
#include "platform/numeric/linear_algebra.h"
#include "projection/windows/lda_window.h"
#include "projection/windows/pca_window.h"
#include "support/busy_cores.h"
#include "support/windows/any_module.h"
#include "support/windows/window_test.h"

// Every window that computes a model and saves it, trained on the same data with the same settings on one
// core and on three, saves the same file, to the bit, and so the same discrete outcomes (sizes, counts,
// classes, nodes, zeros, texts). The data are large enough for the library calls of each window to take the
// threads that the cores give.

namespace brevak {
namespace {

using test::Driver;

/// How far two saved files differ.
struct Difference {
    bool sameBits = true;
    bool sameOutcomes = true;  ///< structure, texts, whole numbers, zeros and NaN alike
    double largestRelative = 0;
    std::string firstOutcome;  ///< the field where an outcome differs first
    std::string largestField;  ///< the field of the largest relative difference
};

void differentOutcome(Difference& found, const std::string& field) {
    found.sameBits = found.sameOutcomes = false;
    if (found.firstOutcome.empty()) found.firstOutcome = field;
}

bool isWhole(const arma::mat& values) {
    return values.is_finite() && arma::all(arma::vectorise(values == arma::floor(values)));
}

bool samePlaces(const arma::uvec& a, const arma::uvec& b) {
    return a.n_elem == b.n_elem && arma::all(a == b);
}

void compareMatrices(const arma::mat& a, const arma::mat& b, const std::string& field, Difference& found) {
    if (arma::size(a) != arma::size(b)) return differentOutcome(found, field);
    if (a.is_empty() || std::memcmp(a.memptr(), b.memptr(), a.n_elem * sizeof(double)) == 0) return;
    found.sameBits = false;
    // Where the NaN, the infinities and the zeros are, and numbers that are all whole, are outcomes.
    const arma::uvec infinite = arma::find(arma::abs(a) == arma::datum::inf);
    if (!samePlaces(arma::find_nan(a), arma::find_nan(b)) ||
        !samePlaces(infinite, arma::find(arma::abs(b) == arma::datum::inf)) ||
        arma::any(arma::vec(a(infinite)) != arma::vec(b(infinite))) ||
        !samePlaces(arma::find(a == 0), arma::find(b == 0)) || (isWhole(a) && isWhole(b)))
        return differentOutcome(found, field);
    const arma::uvec finite = arma::find_finite(a);
    const arma::vec inA = a(finite);
    const arma::vec inB = b(finite);
    if (inA.is_empty()) return;
    const double relative = arma::abs(inA - inB).max() / arma::abs(inA).max();
    if (relative > found.largestRelative) {
        found.largestRelative = relative;
        found.largestField = field;
    }
}

bool isTime(const std::string& name) {
    return name.find("Time") != std::string::npos || name.find("time") != std::string::npos;
}

void compareValues(const Value& a, const Value& b, const std::string& field, Difference& found) {
    if (const auto* matrix = a.as<arma::mat>()) {
        if (const auto* other = b.as<arma::mat>()) return compareMatrices(*matrix, *other, field, found);
    } else if (const auto* logical = a.as<Logical>()) {
        if (const auto* other = b.as<Logical>();
            other && arma::size(logical->values) == arma::size(other->values) &&
            arma::approx_equal(logical->values, other->values, "absdiff", 0))
            return;
    } else if (const auto* text = a.as<std::string>()) {
        if (const auto* other = b.as<std::string>(); other && *other == *text) return;
    } else if (const auto* record = a.as<Record>()) {
        const auto* other = b.as<Record>();
        if (other && other->names == record->names && other->values.size() == record->values.size()) {
            for (std::size_t i = 0; i < record->values.size(); ++i) {
                // The times that a training took or began at are the clock's.
                if (isTime(record->names[i % record->names.size()])) continue;
                compareValues(record->values[i], other->values[i],
                              field + "." + record->names[i % record->names.size()], found);
            }
            return;
        }
    } else if (const auto* list = a.as<List>()) {
        const auto* other = b.as<List>();
        if (other && other->items.size() == list->items.size()) {
            for (std::size_t i = 0; i < list->items.size(); ++i)
                compareValues(list->items[i], other->items[i], fmt::format("{}{{{}}}", field, i + 1), found);
            return;
        }
    }
    differentOutcome(found, field);
}

Difference compareFiles(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::vector<Variable> first = readMatFile(a);
    const std::vector<Variable> second = readMatFile(b);
    Difference found;
    if (first.size() != second.size()) {
        found.sameBits = found.sameOutcomes = false;
        found.firstOutcome = "the variables";
        return found;
    }
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (first[i].name != second[i].name) {
            found.sameBits = found.sameOutcomes = false;
            found.firstOutcome = first[i].name;
        }
        compareValues(first[i].value, second[i].value, first[i].name, found);
    }
    return found;
}

/// A window as its user trains it and saves its model, in a workspace of its own that holds `data` as
/// "data".
struct Row {
    std::string window;
    std::string size;
    std::function<arma::mat()> data;
    std::function<void(const Driver&, test::ScriptedUser&, Workspace&, const std::filesystem::path&)>
        trainAndSave;
};

/// Random inputs in [0, 1] times `scale`, and a last column of `classes` classes from 1, as many rows of each
/// by the inputs' mean, or of a smooth target for 0.
arma::mat randomData(arma::uword rows, arma::uword inputs, arma::uword classes, double scale = 1) {
    Random random(7);
    arma::mat data = random.uniformMatrix(rows, inputs + 1);
    const arma::vec means = arma::mean(data.head_cols(inputs), 1);
    if (classes == 0) {
        data.col(inputs) = arma::sin(3 * means) + 0.1 * data.col(inputs);
    } else {
        const arma::uvec order = arma::sort_index(means);
        for (arma::uword rank = 0; rank < rows; ++rank)
            data(order[rank], inputs) = static_cast<double>(1 + rank * classes / rows);
    }
    data.head_cols(inputs) *= scale;
    return data;
}

/// Sets the boxes, chooses the mode and the data, starts, and saves with `save`.
auto trained(std::vector<std::pair<std::string, std::string>> boxes, std::string modes, std::string start,
             std::string save) {
    return
        [=](const Driver& window, test::ScriptedUser& user, Workspace&, const std::filesystem::path& file) {
            for (const auto& [tag, value] : boxes) {
                if (tag.starts_with("menu_")) {
                    window.choose(tag, value);
                } else {
                    window.type(tag, value);
                }
            }
            if (!modes.empty()) window.choose(modes, "Train");
            window.choose("availabledatasets", "data");
            window.press(start);
            user.answerFile(file);
            window.press(save);
        };
}

auto evolvingClassifier(std::vector<std::pair<std::string, std::string>> boxes = {}) {
    return trained(std::move(boxes), "popupmenu3", "BTNstart", "Save");
}

auto evolvingPredictor(std::vector<std::pair<std::string, std::string>> boxes) {
    return trained(std::move(boxes), "menu_mode", "btn_start", "Save");
}

auto network(std::vector<std::pair<std::string, std::string>> boxes = {}) {
    return trained(std::move(boxes), "menu_mode", "btn_start", "savenetwork");
}

/// A tuning window's run of a few generations on "data", then its best network saved.
auto tuned(std::string generations) {
    return
        [=](const Driver& window, test::ScriptedUser& user, Workspace&, const std::filesystem::path& file) {
            window.type(generations, "2");
            window.press("pushbutton1");
            user.answerFile(file);
            window.press("SaveN");
        };
}

/// Three folds of a method of cross-validation, then the network of the first session saved.
auto crossValidated(std::string task, std::string method, bool parameters) {
    return
        [=](const Driver& window, test::ScriptedUser& user, Workspace&, const std::filesystem::path& file) {
            window.choose("availabledatasets", "data");
            user.answerItems({task});
            user.answerItems({method});
            if (parameters) user.answer("Okay");
            user.answerItems({"K-Fold", "Interleave"});
            user.answerItems({"3"});
            user.answerItems({"Inductive"});
            if (task == "Classification") user.answerItems({"No Feature Selection"});
            window.press("btn_CreateSession");
            window.press("btn_Start");
            window.chooseLines("listbox_sessions", {0});
            user.answerFile(file);
            window.press("btn_SaveNetwork");
        };
}

/// The projection on the first `vectors` added to the datasets by "Save PCA data", then the project saved, as
/// the main window's Save Project writes it.
auto projected(std::string vectors) {
    return [=](const Driver& window, test::ScriptedUser& user, Workspace& workspace,
               const std::filesystem::path& file) {
        window.choose("availabledatasets", "data");
        window.press("btn_start");
        window.type("edit_nvector", vectors);
        user.answerText("projection");
        window.press("mSave_PCA");
        if (workspace.brevakdata.find("projection")) {
            const std::vector<Dataset> datasets(workspace.brevakdata.begin(), workspace.brevakdata.end());
            writeMatFile(file, {{"brevakdata", projectTable(datasets)}});
        }
    };
}

Window& ecf(Workspace& workspace) {
    return ecos::classcombo(workspace, ecos::ClassifierType::Ecf);
}

Window& ecmc(Workspace& workspace) {
    return ecos::classcombo(workspace, ecos::ClassifierType::Ecmc);
}

struct Opened {
    Row row;
    Window& (*open)(Workspace&);
};

std::vector<Opened> rows() {
    const auto small = [] { return randomData(300, 4, 3); };
    const auto smallTargets = [] { return randomData(300, 4, 0); };
    // 20,000 x 50 is a tall least squares of 5e7 multiply-adds, whose blocks take the free cores.
    const auto tall = [] { return randomData(20'000, 50, 0); };
    const auto tallClasses = [] { return randomData(20'000, 50, 3); };
    // 40 hidden units of 3,000 rows make a tall output layer.
    const auto radial = [] { return randomData(3000, 10, 0); };
    const auto radialClasses = [] { return randomData(3000, 10, 3); };
    // Kernel products of 150 reduced columns of 200 features, and with the linear kernel products of the rows
    // and a vector, large enough to take threads; unscaled data make the polynomial kernel's Newton steps
    // follow their rounding.
    const auto wide = [] { return randomData(300, 200, 2); };
    const auto wideUnscaled = [] { return randomData(300, 200, 2, 1000); };
    const auto longRows = [] { return randomData(200'000, 21, 2); };
    const auto wine = [] { return test::example("wine.txt"); };
    const std::vector<std::pair<std::string, std::string>> perceptron{{"edit_hidden", "5"},
                                                                      {"edit_cycle", "20"}};
    const std::vector<std::pair<std::string, std::string>> radialBoxes{{"edit_hidden", "40"},
                                                                       {"edit_cycle", "5"}};
    return {
        {{"ECF", "300 x 4", small, evolvingClassifier()}, ecf},
        {{"ECMC", "300 x 4", small, evolvingClassifier()}, ecmc},
        {{"EFuNN", "300 x 4", smallTargets, evolvingPredictor({{"edit_epochs", "2"}})}, ecos::efunnreg},
        // Each rule's fit sums its normal matrix A'A on threads from 9,500 rows of 21 columns.
        {{"DENFIS", "12,000 x 20", [] { return randomData(12'000, 20, 0); },
          evolvingPredictor({{"edit_epochs", "1"}, {"edit_dthr", "0.5"}})},
         ecos::denfisguiexe},
        {{"ECM clustering", "300 x 4", smallTargets, trained({}, "", "btn_start", "btn_save")}, ecos::ecmgui},
        {{"MLP classifier", "300 x 4", small, network(perceptron)}, networks::mlpclass},
        {{"MLP predictor", "300 x 4", smallTargets, network(perceptron)}, networks::mlpreg},
        {{"RBF classifier", "3,000 x 10", radialClasses, network(radialBoxes)}, networks::rbfclass},
        {{"RBF predictor", "3,000 x 10", radial, network(radialBoxes)}, networks::rbfreg},
        {{"linear regression", "20,000 x 50", tall, network()}, learners::mlrreg},
        {{"linear classifier", "20,000 x 50", tallClasses, network()}, learners::mlrclass},
        {{"power law", "20,000 x 50", []() -> arma::mat { return randomData(20'000, 50, 0) + 1; }, network()},
         learners::logreg},
        {{"nearest neighbours", "300 x 4", smallTargets, network({{"edit_k", "5"}})}, learners::knnreg},
        {{"SVM, Gaussian", "300 x 200", wide,
          network({{"menu_kernal", "Gaussian"}, {"edit_parameter", "1"}})},
         learners::svmclassgui},
        // Newton systems of order 585 and more, whose Cholesky factors are large enough for threads.
        {{"SVM, Gaussian, large systems", "2000 x 50", [] { return randomData(2000, 50, 2); },
          network({{"menu_kernal", "Gaussian"}, {"edit_parameter", "1"}})},
         learners::svmclassgui},
        {{"SVM, polynomial, unscaled", "300 x 200", wideUnscaled,
          network({{"menu_kernal", "Polynomial"}, {"edit_parameter", "2"}})},
         learners::svmclassgui},
        {{"SVM, linear", "200,000 x 21", longRows, network({{"menu_kernal", "Linear"}})},
         learners::svmclassgui},
        {{"cross-validation, linear regression", "20,000 x 50", tall,
          crossValidated("Prediction", "Multiple Linear Regression", false)},
         crossval::cvgui},
        {{"cross-validation, SVM", "300 x 200", wide,
          crossValidated("Classification", "Support Vector Machine", true)},
         crossval::cvgui},
        {{"ES tuning of ECF", "178 x 13", wine, tuned("edit2")}, optimise::es},
        {{"GA tuning of ECF", "178 x 13", wine, tuned("edit1")}, optimise::ga},
        // Projections on every vector, 4000 x 300 by 300, whose products take the threads.
        {{"PCA projection saved", "4000 x 300", [] { return randomData(4000, 300, 0); }, projected("300")},
         [](Workspace& workspace) -> Window& { return workspace.open<projection::PcaWindow>(); }},
        {{"LDA projection saved", "4000 x 300", [] { return randomData(4000, 300, 3); }, projected("300")},
         [](Workspace& workspace) -> Window& { return workspace.open<projection::LdaWindow>(); }},
    };
}

/// The cores that a run has: a count of them, bounded by those free or given as OPENBLAS_NUM_THREADS gives
/// it.
struct Cores {
    std::string name;
    int count;
    LimitedBy limit;
};

class SavedOnAnyCores : public test::WindowTest {
protected:
    SavedOnAnyCores() { user.otherwise(test::obliging(folder.path())); }
    ~SavedOnAnyCores() override {
        setCoreCount(previousCount_);
        setCoreLimit(previousLimit_);
    }

    /// Trains the row's window in a new workspace on `cores` and saves its model to `file`; gives the most
    /// threads that its calls took.
    int saveOn(const Opened& opened, const Cores& cores, const std::filesystem::path& file) {
        setCoreCount(cores.count);
        setCoreLimit(cores.limit);
        Workspace own{Random(1)};
        own.brevakdata.append({"data", opened.row.data()});
        const Driver window(opened.open(own));
        test::settle();
        // As in a session, where the work before a Start has read the cores lately: a reading older than
        // half a second leaves a call too short to watch them on one thread.
        if (cores.limit == LimitedBy::FreeCores) freeCores();
        forgetThreadsTaken();
        opened.row.trainAndSave(window, user, own, file);
        const int threads = mostThreadsTaken();
        user.dropUnusedAnswers();
        user.messages();
        window.close();
        test::settle();
        return threads;
    }

private:
    int previousCount_ = (computeOnOneThread(), coreCount());
    LimitedBy previousLimit_ = coreLimit();
};

TEST_F(SavedOnAnyCores, EveryComputingWindowSavesTheSameModelOnOneCoreAndOnThree) {
    const std::vector<int> allowed = test::allowedCores();
    std::optional<test::AllowedCores> three;
    std::vector<Cores> others{{"3 threads given", 3, LimitedBy::Nothing}};
    if (allowed.size() >= 3) {
        three.emplace(std::vector<int>(allowed.end() - 3, allowed.end()));
        others.push_back({"3 free cores", 3, LimitedBy::FreeCores});
    }
    std::string table = "| window | data | cores | threads taken | same bits, or largest relative difference "
                        "| discrete outcomes |\n";
    std::vector<std::string> skipped;
    for (const Opened& opened : rows()) {
        SCOPED_TRACE(opened.row.window);
        const std::filesystem::path one = folder / "one.mat";
        saveOn(opened, {"1 core", 1, LimitedBy::FreeCores}, one);
        ASSERT_TRUE(std::filesystem::exists(one));
        // The threads given come first: a window whose calls take threads from them tests the free cores
        // only where it took two or more of them too.
        int threadsGiven = 1;
        for (const Cores& cores : others) {
            const std::filesystem::path more = folder / "more.mat";
            const int threads = saveOn(opened, cores, more);
            ASSERT_TRUE(std::filesystem::exists(more)) << cores.name;
            if (cores.limit == LimitedBy::Nothing) threadsGiven = threads;
            const Difference difference = compareFiles(one, more);
            // Other work on the machine left one core free, so that the run compared one thread with one.
            const bool untested = cores.limit == LimitedBy::FreeCores && threadsGiven > 1 && threads < 2;
            if (untested) skipped.push_back(opened.row.window);
            table += fmt::format("| {} | {} | {} | {} | {} | {} |\n", opened.row.window, opened.row.size,
                                 cores.name, threads,
                                 untested              ? "skipped: one thread"
                                 : difference.sameBits ? "same bits"
                                                       : fmt::format("{:.1e}", difference.largestRelative),
                                 difference.sameOutcomes ? "equal" : "differ in " + difference.firstOutcome);
            EXPECT_TRUE(difference.sameOutcomes) << cores.name << ": " << difference.firstOutcome;
            EXPECT_TRUE(difference.sameBits)
                << cores.name << ": " << difference.largestRelative << " in " << difference.largestField;
            std::filesystem::remove(more);
        }
        std::filesystem::remove(one);
    }
    std::cout << table;
    if (!skipped.empty()) {
        std::cout << fmt::format("Skipped on free cores, as they found one: {}.\n", fmt::join(skipped, "; "));
    }
}

}  // namespace
}  // namespace brevak
