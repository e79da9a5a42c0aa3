#include <QLabel>
#include <fmt/format.h>
#include <random>
#include <regex>

#include "ecos/classifier_windows/classification_window.h"
#include "ecos/clustering/windows/clustering_windows.h"
#include "ecos/integration_window/integration_window.h"
#include "ecos/predictor_windows/predictor_windows.h"
#include "learners/windows/learner_windows.h"
#include "networks/windows/network_windows.h"
#include "optimise/classifier/windows/classifier_optimisers.h"
#include "optimise/general/windows/general_windows.h"
#include "platform/files/judge.h"
#include "platform/files/mat_file.h"
#include "support/windows/any_module.h"
#include "support/windows/window_test.h"

// A model that a window takes runs every command of it as the model that the window saved does. Each kind
// of model file, as its window saves it, is changed one field at a time, within its records and lists too:
// the field empty, a row or a column short or long, of another kind, NaN or Inf in one entry, or a count of
// 0, 1 or 2^31; each goes into the first, a middle and the last item of a list or a record array. Each is
// written in the writer's order of fields and in the reverse, in every record. Either both are refused, each
// naming the field, or both load and run every command. A variant of NaN or Inf that is taken then tests as
// the saved model does, showing the same labels, and its rules, further training, incremental learning, a
// save and a load of what that saved show the same messages as the saved model's: no command refuses it, nor
// blames itself for it. Another variant's commands may refuse what its changed model does not fit, but
// none fails on an internal error or blames a training for a number that is not finite. A
// problem is searched instead. A window that loads the models of another kind's window takes each variant
// that that window takes, and runs its commands on it too.

namespace brevak {
namespace {

using test::Driver;

enum class Task { Classes, Targets, Problem };

/// A window that saves a model, and its commands.
struct Kind {
    std::string name;
    Window& (*open)(Workspace&);
    Task task;
    std::string modes = "menu_mode";  ///< empty where the window has none
    std::string start = "btn_start";
    std::string load = "loadnetwork";
    std::string save = "savenetwork";
    std::string rules = {};
    bool incremental = false;
};

Window& ecf(Workspace& workspace) {
    return ecos::classcombo(workspace, ecos::ClassifierType::Ecf);
}

Window& ecmc(Workspace& workspace) {
    return ecos::classcombo(workspace, ecos::ClassifierType::Ecmc);
}

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> table{
        {"ecf", ecf, Task::Classes, "popupmenu3", "BTNstart", "LoadN", "Save", "BTNrules", true},
        {"ecmc", ecmc, Task::Classes, "popupmenu3", "BTNstart", "LoadN", "Save", "BTNrules"},
        {"efunn", ecos::efunnreg, Task::Targets, "menu_mode", "btn_start", "LoadN", "Save", "btn_rules",
         true},
        {"denfis", ecos::denfisguiexe, Task::Targets, "menu_mode", "btn_start", "LoadN", "Save", "btn_rules",
         true},
        {"ecm", ecos::ecmgui, Task::Targets, {}, "btn_start", "loadnetwork", "btn_save"},
        {"mlpclass", networks::mlpclass, Task::Classes},
        {"mlpreg", networks::mlpreg, Task::Targets},
        {"rbfclass", networks::rbfclass, Task::Classes},
        {"rbfreg", networks::rbfreg, Task::Targets},
        {"mlrreg", learners::mlrreg, Task::Targets},
        {"mlrclass", learners::mlrclass, Task::Classes},
        {"logreg", learners::logreg, Task::Targets},
        {"knnreg", learners::knnreg, Task::Targets},
        {"svm", learners::svmclassgui, Task::Classes},
        {"genes", optimise::genes, Task::Problem, {}, "pushbutton1", "LoadN", "SaveN"},
        {"genga", optimise::genga, Task::Problem, {}, "pushbutton1", "FuncLoad", "FuncSave"},
    };
    return table;
}

/// A window that loads the models that the window of a kind saves, its command that loads one, and what it
/// then does with it: the faults that that shows, with the file that it saves, if any.
struct Taker {
    std::string kind;
    std::string name;
    Window& (*open)(Workspace&);
    std::string load;
    std::filesystem::path (*use)(const Driver& window, test::ScriptedUser& user,
                                 const std::filesystem::path& folder, std::vector<std::string>& faults);
};

/// The faults among `messages`: those of an internal error.
void addInternal(const std::string& command, const std::vector<std::string>& messages,
                 std::vector<std::string>& faults) {
    for (const std::string& message : messages) {
        if (message.find("internal error") != std::string::npos) faults.push_back(command + ": " + message);
    }
}

/// Saves the window's model to `saved` with the command `button`; what the save says is a fault.
std::filesystem::path saveBy(const Driver& window, test::ScriptedUser& user, const std::string& button,
                             const std::filesystem::path& saved, std::vector<std::string>& faults) {
    std::filesystem::remove(saved);
    user.answerFile(saved);
    window.press(button);
    user.dropUnusedAnswers();
    for (const std::string& message : user.messages()) faults.push_back("save: " + message);
    return saved;
}

/// A short search of the ES or GA tuning window, which trains the loaded network further, and its best
/// network saved.
template <bool genetic>
std::filesystem::path tuneFurther(const Driver& window, test::ScriptedUser& user,
                                  const std::filesystem::path& folder, std::vector<std::string>& faults) {
    window.type(genetic ? "edit1" : "edit2", "2");
    window.choose("availabledatasets1", "train");
    window.press("pushbutton1");
    addInternal("search", user.messages(), faults);
    return saveBy(window, user, "SaveN", folder / "tuned.mat", faults);
}

/// A search of the integration window's weights with the loaded network as both networks, and a recall with
/// them; it saves no network of that kind.
std::filesystem::path integrate(const Driver& window, test::ScriptedUser& user,
                                const std::filesystem::path& folder, std::vector<std::string>& faults) {
    user.answerFile(folder / "model.mat");
    window.press("mloadnetwork2");
    for (const std::string& message : user.messages()) faults.push_back("load the second: " + message);
    for (const auto& [mode, first, second] :
         {std::tuple{0, "test", "test"}, {1, "test inputs", "test inputs"}}) {
        window.choose("menu_mode", mode);
        window.choose("availabledatasets1", first);
        window.choose("availabledatasets2", second);
        user.answerFile(folder / "classes.txt");
        window.press("btn_start");
        user.dropUnusedAnswers();
        // A run that fails names its fault in the status; a message only says that it failed.
        user.messages();
        if (const std::string status = window.text("txt_status");
            status.find("internal error") != std::string::npos)
            faults.push_back(fmt::format("{}: {}", mode == 0 ? "search" : "recall", status));
    }
    return {};
}

/// The integration window's perceptron, saved as it was loaded.
std::filesystem::path keepPerceptron(const Driver& window, test::ScriptedUser& user,
                                     const std::filesystem::path& folder, std::vector<std::string>& faults) {
    return saveBy(window, user, "savenetwork", folder / "perceptron.mat", faults);
}

const std::vector<Taker>& takers() {
    static const std::vector<Taker> table{
        {"ecf", "es", optimise::es, "LoadN", tuneFurther<false>},
        {"ecf", "ga", optimise::ga, "loadN", tuneFurther<true>},
        {"ecf", "integration", ecos::integrategui, "mloadnetwork1", integrate},
        {"mlpclass", "integration", ecos::integrategui, "loadnetwork", keepPerceptron},
    };
    return table;
}

/// A changed model, and the parts of the path of the field that it changes, outermost first: the names of
/// fields, and an item of a list or of a record array as a path addresses it, "{1}" or "(1)".
struct Variant {
    std::vector<std::string> path;
    std::string change;
    Value model;
};

Value numbers(arma::uword rows, arma::uword columns, const arma::mat& like) {
    arma::mat changed(rows, columns, arma::fill::ones);
    const arma::uword keptRows = std::min(rows, like.n_rows);
    const arma::uword keptColumns = std::min(columns, like.n_cols);
    if (keptRows > 0 && keptColumns > 0)
        changed.submat(0, 0, keptRows - 1, keptColumns - 1) =
            like.submat(0, 0, keptRows - 1, keptColumns - 1);
    return changed;
}

/// A matrix with NaN in its middle entry, and one with Inf in its last.
std::vector<std::pair<std::string, Value>> notFinite(const arma::mat& matrix) {
    if (matrix.is_empty()) return {};
    arma::mat nan = matrix;
    nan(matrix.n_elem / 2) = arma::datum::nan;
    arma::mat inf = matrix;
    inf(matrix.n_elem - 1) = arma::datum::inf;
    return {{"NaN", std::move(nan)}, {"Inf", std::move(inf)}};
}

/// The changes of one value, whatever it is: each replaces the whole value. A single number is made empty,
/// two, a text, NaN or Inf; a matrix a row or a column short or long too, and a record in place of a text.
std::vector<std::pair<std::string, Value>> changesOf(const Value& value) {
    std::vector<std::pair<std::string, Value>> changes;
    if (const auto matrix = value.as<arma::mat>()) {
        const arma::uword rows = matrix->n_rows;
        const arma::uword columns = matrix->n_cols;
        if (matrix->is_empty()) return {{"a text", std::string("a")}, {"a number", arma::mat{1.0}}};
        changes = {{"a text", std::string("a")},
                   {"empty", arma::mat()},
                   {"a column long", numbers(rows, columns + 1, *matrix)}};
        for (auto& change : notFinite(*matrix)) changes.push_back(std::move(change));
        if (matrix->n_elem > 1) {
            Record record;
            record.add("a", arma::mat{1.0});
            changes.front() = {"a record", record};
            changes.emplace_back("a row short", numbers(rows - 1, columns, *matrix));
            changes.emplace_back("a row long", numbers(rows + 1, columns, *matrix));
            changes.emplace_back("a column short", numbers(rows, columns - 1, *matrix));
        }
        return changes;
    }
    changes.emplace_back("a number", arma::mat{5.0});
    if (const auto* text = value.as<std::string>()) {
        changes.emplace_back("empty", std::string());
        changes.emplace_back("a character long", *text + "a");
        if (!text->empty()) changes.emplace_back("a character short", text->substr(0, text->size() - 1));
    } else if (const auto* list = value.as<List>()) {
        changes.emplace_back("empty", List{});
        if (!list->items.empty()) {
            List shorter = *list;
            shorter.items.pop_back();
            (shorter.rows > shorter.columns ? shorter.rows : shorter.columns) -= 1;
            changes.emplace_back("an item short", shorter);
            List longer = *list;
            longer.items.push_back(list->items.back());
            (longer.rows > longer.columns ? longer.rows : longer.columns) += 1;
            changes.emplace_back("an item long", longer);
        }
    } else if (const auto* records = value.as<Record>()) {
        changes.emplace_back("empty", Record{records->names, {}, 0, 0});
    } else {
        changes.emplace_back("empty", Logical{});
    }
    return changes;
}

/// Each variant of `value` at `path`: its own changes, and those of each field or item within it (of a list,
/// or of a record array, the first, a middle and the last item).
void addVariants(const Value& value, const std::vector<std::string>& path,
                 const std::function<void(Variant)>& add) {
    for (auto& [change, changed] : changesOf(value)) add({path, change, std::move(changed)});
    if (const auto matrix = value.as<arma::mat>(); matrix && matrix->n_elem == 1) {
        const double number = (*matrix)(0);
        if (number >= 0 && number == std::floor(number)) {
            add({path, "0", arma::mat{0.0}});
            if (number != 1) add({path, "1", arma::mat{1.0}});
            add({path, "2^31", arma::mat{0x1p31}});
        }
    }
    const auto within = [&](const std::vector<std::string>& names, const Value& part, const auto& rebuild) {
        std::vector<std::string> inner = path;
        inner.insert(inner.end(), names.begin(), names.end());
        addVariants(part, inner, [&](Variant variant) {
            variant.model = rebuild(std::move(variant.model));
            add(std::move(variant));
        });
    };
    // The first item, a middle one and the last, each once.
    const auto itemsOf = [](std::size_t count) {
        std::vector<std::size_t> items{0};
        for (const std::size_t item : {count / 2, count - 1}) {
            if (item != items.back()) items.push_back(item);
        }
        return items;
    };
    if (const auto* record = value.as<Record>()) {
        const std::size_t fields = record->names.size();
        const std::size_t elements = fields == 0 ? 0 : record->values.size() / fields;
        for (const std::size_t element : elements == 0 ? std::vector<std::size_t>{} : itemsOf(elements)) {
            for (std::size_t i = 0; i < fields; ++i) {
                within(elements == 1 ? std::vector{record->names[i]}
                                     : std::vector<std::string>{elementPart(element), record->names[i]},
                       record->values[element * fields + i], [&](Value changed) {
                           Record whole = *record;
                           whole.values[element * fields + i] = std::move(changed);
                           return Value(std::move(whole));
                       });
            }
        }
    } else if (const auto* list = value.as<List>(); list && !list->items.empty()) {
        for (const std::size_t item : itemsOf(list->items.size())) {
            within({itemPart(item)}, list->items[item], [&](Value changed) {
                List whole = *list;
                whole.items[item] = std::move(changed);
                return Value(std::move(whole));
            });
        }
    }
}

/// The value with the fields of every record within it in reverse order.
Value reversed(const Value& value) {
    if (const auto* record = value.as<Record>()) {
        Record turned{{record->names.rbegin(), record->names.rend()}, {}, record->rows, record->columns};
        const std::size_t fields = record->names.size();
        for (std::size_t element = 0; fields > 0 && element * fields < record->values.size(); ++element) {
            for (std::size_t i = fields; i-- > 0;)
                turned.values.push_back(reversed(record->values[element * fields + i]));
        }
        return turned;
    }
    if (const auto* list = value.as<List>()) {
        List turned = *list;
        for (Value& item : turned.items) item = reversed(item);
        return turned;
    }
    return value;
}

/// Random rows: inputs in [0, 1], and a last column of classes 1 to 3, each there, or of a smooth target.
arma::mat randomData(std::mt19937& draw, arma::uword rows, Task task) {
    std::uniform_real_distribution<double> unit(0, 1);
    arma::mat data(rows, 3);
    for (arma::uword row = 0; row < rows; ++row) {
        data(row, 0) = unit(draw);
        data(row, 1) = unit(draw);
        const double sum = data(row, 0) + data(row, 1);
        data(row, 2) = task == Task::Classes ? static_cast<double>(row % 3 + 1) : std::sin(3 * sum);
    }
    return data;
}

/// What the commands on a loaded model show: the labels of its window after a test, and every message of
/// each command, of a save and of loading what that saved, in their order.
struct Use {
    std::string tested;
    std::vector<std::string> messages;
};

/// Every label of the window, by its tag: what a test shows there.
std::string labels(const Driver& window) {
    std::vector<std::string> texts;
    for (const QLabel* label : window.window().findChildren<QLabel*>()) {
        if (!label->objectName().isEmpty())
            texts.push_back(label->objectName().toStdString() + " " + label->text().toStdString());
    }
    std::ranges::sort(texts);
    return fmt::format("{}", fmt::join(texts, " | "));
}

class ModelVariants : public test::WindowTest, public testing::WithParamInterface<std::string> {
protected:
    ModelVariants() { user.otherwise(test::obliging(folder.path())); }

    /// What loading `file` shows.
    std::vector<std::string> load(const Driver& window, const Kind& kind, const std::filesystem::path& file) {
        user.answerFile(file);
        window.press(kind.load);
        user.dropUnusedAnswers();
        return user.messages();
    }

    /// What a run in `mode` on `dataset` shows.
    std::vector<std::string> run(const Driver& window, const Kind& kind, const std::string& mode,
                                 const std::string& dataset) {
        if (!kind.modes.empty()) window.choose(kind.modes, mode);
        window.choose("availabledatasets", dataset);
        window.press(kind.start);
        return user.messages();
    }

    /// What every command that takes the model loaded shows, then a save and a load of what it saved.
    Use useModel(const Driver& window, const Kind& kind) {
        Use use;
        const auto shown = [&](const std::string& command, const std::vector<std::string>& messages) {
            for (const std::string& message : messages) use.messages.push_back(command + ": " + message);
        };
        if (kind.task == Task::Problem) {
            window.press(kind.start);
            shown("search", user.messages());
        } else {
            shown("test", run(window, kind, "Test", "test"));
            use.tested = labels(window);
            if (!kind.rules.empty() && window.enabled(kind.rules)) {
                window.press(kind.rules);
                for (const Driver& rules : test::windowsTitled("Brevak - Rules")) rules.close();
                shown("rules", user.messages());
            }
            shown("train", run(window, kind, "Train", "more"));
            if (kind.incremental) shown("incremental", run(window, kind, "Incremental learning", "few"));
        }
        std::vector<std::string> faults;
        const std::filesystem::path saved = saveBy(window, user, kind.save, folder / "saved.mat", faults);
        for (const std::string& fault : faults) use.messages.push_back(fault);
        if (std::filesystem::exists(saved)) shown("saved", load(window, kind, saved));
        return use;
    }

    /// What the windows that take models of `kind` show, each loading `file`, using the model and loading the
    /// file that it saves.
    std::vector<std::string> useElsewhere(const Kind& kind, const std::filesystem::path& file) {
        std::vector<std::string> faults;
        for (const Taker& taker : takers()) {
            if (taker.kind != kind.name) continue;
            const Driver window(taker.open(workspace));
            std::vector<std::string> shown;
            const auto load = [&](const std::filesystem::path& loaded) {
                user.answerFile(loaded);
                window.press(taker.load);
                user.dropUnusedAnswers();
                return user.messages();
            };
            for (const std::string& message : load(file)) shown.push_back("load: " + message);
            if (shown.empty()) {
                const std::filesystem::path saved = taker.use(window, user, folder.path(), shown);
                if (!saved.empty() && std::filesystem::exists(saved)) {
                    for (const std::string& message : load(saved)) shown.push_back("saved: " + message);
                }
            }
            for (const std::string& fault : shown) faults.push_back(taker.name + " " + fault);
        }
        return faults;
    }
};

/// Whether `message` names `word` as a whole.
bool names(const std::string& message, const std::string& word) {
    return std::regex_search(message, std::regex("(^|[^A-Za-z0-9_])" + word + "($|[^A-Za-z0-9_])"));
}

TEST_P(ModelVariants, EachIsRefusedNamingTheFieldOrRunsEveryCommand) {
    const Kind& kind = *std::ranges::find(kinds(), GetParam(), &Kind::name);
    std::mt19937 draw(1);
    for (const auto& [name, rows] : {std::pair{"train", 30}, {"more", 20}, {"few", 4}, {"test", 10}})
        add(name, randomData(draw, rows, kind.task));
    add("test inputs", lastDataset().head_cols(2));
    const Driver window(kind.open(workspace));
    test::settle();
    if (kind.task == Task::Problem) {
        const bool strategy = kind.name == "genes";
        window.type(strategy ? "edit40" : "edit29", "X1+X2");
        for (const int variable : {0, 1}) {
            window.choose("listbox1", variable);
            window.type(strategy ? "edit37" : "edit32", "7");
            window.press(strategy ? "pushbutton8" : "pushbutton9");
        }
    } else {
        ASSERT_THAT(run(window, kind, "Train", "train"), testing::IsEmpty());
    }
    const std::filesystem::path file = folder / "model.mat";
    user.answerFile(file);
    window.press(kind.save);
    ASSERT_THAT(user.messages(), testing::IsEmpty());
    const Variable model = readMatFile(file).at(0);
    // What the model as it was saved does: what a variant that is taken must do too, but for the messages of
    // an internal error, which no model may give.
    ASSERT_THAT(load(window, kind, file), testing::IsEmpty());
    const Use unchanged = useModel(window, kind);
    for (const std::string& message : unchanged.messages)
        ASSERT_EQ(message.find("internal error"), std::string::npos) << message;

    std::vector<Variant> variants;
    addVariants(model.value, {}, [&](Variant variant) { variants.push_back(std::move(variant)); });
    std::vector<std::string> faults;
    std::size_t taken = 0, refused = 0, takenNotFinite = 0, refusedNotFinite = 0;
    for (const Variant& variant : variants) {
        std::vector<std::string> parts{model.name};
        parts.insert(parts.end(), variant.path.begin(), variant.path.end());
        const std::string what = fmt::format("{} {}", pathOf(parts), variant.change);
        std::vector<std::string> shown[2];
        for (const bool turned : {false, true}) {
            writeMatFile(file, {{model.name, turned ? reversed(variant.model) : variant.model}});
            shown[turned] = load(window, kind, file);
        }
        if (shown[0].empty() != shown[1].empty()) {
            faults.push_back(fmt::format("{}: {} in the writer's order, {} reversed", what,
                                         shown[0].empty() ? "loaded" : shown[0].front(),
                                         shown[1].empty() ? "loaded" : shown[1].front()));
            continue;
        }
        if (shown[0].empty()) {
            ++taken;
            for (const std::string& fault : useElsewhere(kind, file)) faults.push_back(what + ": " + fault);
            const Use use = useModel(window, kind);
            // Of another variant, a command may refuse what the changed model does not fit, as it would for
            // any model of that kind, but it may not fail, nor blame a training for the file.
            if (variant.change != "NaN" && variant.change != "Inf") {
                for (const std::string& message : use.messages) {
                    if (message.find("internal error") != std::string::npos ||
                        message.find("finite") != std::string::npos)
                        faults.push_back(fmt::format("{}: {}", what, message));
                }
                continue;
            }
            ++takenNotFinite;
            if (use.tested != unchanged.tested)
                faults.push_back(fmt::format("{}: tests as {}, where the model saved tests as {}", what,
                                             use.tested, unchanged.tested));
            if (use.messages != unchanged.messages) {
                faults.push_back(fmt::format("{}: shows {}, where the model saved shows {}", what,
                                             fmt::join(use.messages, " / "),
                                             fmt::join(unchanged.messages, " / ")));
            }
            continue;
        }
        ++refused;
        if (variant.change == "NaN" || variant.change == "Inf") ++refusedNotFinite;
        // A message names the field, or the list that holds it; a count of 0, 1 or 2^31 is named too, not
        // only the fields that it sizes. A file whose model is emptied holds none. Within a list or a record
        // array, it names the item: "w(2).exc{1}".
        std::string named;
        std::vector<std::string> item;
        for (std::size_t i = 0; i < variant.path.size(); ++i) {
            const std::string& part = variant.path[i];
            if (part.starts_with('(') || part.starts_with('{')) {
                item.assign(variant.path.begin(), variant.path.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            } else {
                named = part;
            }
        }
        for (const std::vector<std::string>& messages : shown) {
            const std::string& message = messages.front();
            const bool right = ((named.empty() || names(message, named)) &&
                                (item.empty() || message.find(pathOf(item)) != std::string::npos)) ||
                               (variant.change == "empty" && message.ends_with(": it holds no model."));
            if (messages.size() != 1 || !right)
                faults.push_back(fmt::format("{}: {}", what, fmt::join(messages, " / ")));
        }
    }
    EXPECT_THAT(faults, testing::IsEmpty()) << variants.size() << " variants";
    RecordProperty("variants", static_cast<int>(variants.size()));
    RecordProperty("refused", static_cast<int>(refused));
    RecordProperty("refusedNotFinite", static_cast<int>(refusedNotFinite));
    RecordProperty("taken", static_cast<int>(taken));
    RecordProperty("takenNotFinite", static_cast<int>(takenNotFinite));
}

INSTANTIATE_TEST_SUITE_P(Windows, ModelVariants,
                         testing::Values("ecf", "ecmc", "efunn", "denfis", "ecm", "mlpclass", "mlpreg",
                                         "rbfclass", "rbfreg", "mlrreg", "mlrclass", "logreg", "knnreg",
                                         "svm", "genes", "genga"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
}  // namespace brevak
