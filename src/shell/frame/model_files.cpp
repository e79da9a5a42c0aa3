#include "shell/frame/model_files.h"

#include <ranges>

#include "platform/files/mat_file.h"
#include "platform/files/xml.h"

namespace brevak {

void saveModel(Window& owner, const QString& title, const std::string& variable, const Value& model,
               const SaveOptions& options) {
    if (const auto file = uiputfile(owner, title, ".mat", options))
        writeMatFile(*file, variable, model, owner.progress());
}

void saveModel(Window& owner, const QString& title, const std::string& variable,
               const std::function<Value()>& make, const SaveOptions& options) {
    if (const auto file = uiputfile(owner, title, ".mat", options))
        writeMatFile(*file, variable, make, owner.progress());
}

void saveModel(Window& owner, const QString& title, const std::string& variable,
               const std::function<Value(Progress&)>& build, const SaveOptions& options) {
    if (const auto file = uiputfile(owner, title, ".mat", options))
        writeMatFile(*file, variable, build(owner.progress()), owner.progress());
}

namespace {

/// A kind of model file that the program writes: its variable and, where several kinds share that, a field
/// that only this kind holds there.
struct ModelKind {
    std::string_view variable;
    std::string_view marker;
    std::string_view held;   ///< as in "it holds an ECF model"
    std::string_view taken;  ///< as in "this window takes ECF models"
};

constexpr ModelKind modelKinds[] = {
    {"res", "NumEles", "an ECF model", "ECF models"},
    {"res", "Norm", "an ECMC model", "ECMC models"},
    {"res", "nrn", "an EFuNN model", "EFuNN models"},
    {"res", "Ha", "a DENFIS model", "DENFIS models"},
    {"ecm_results", {}, "an ECM clustering", "ECM clusterings"},
    {"mlpclassnet", {}, "a perceptron classifier", "perceptron classifiers"},
    {"mlpregnet", {}, "a perceptron predictor", "perceptron predictors"},
    {"rbfclassnet", {}, "a radial basis classifier", "radial basis classifiers"},
    {"rbfregnet", {}, "a radial basis predictor", "radial basis predictors"},
    {"mlrregnet", {}, "a linear regression", "linear regressions"},
    {"mlrclassnet", {}, "a linear classifier", "linear classifiers"},
    {"logregnet", {}, "a power law", "power laws"},
    {"knnregnet", {}, "a nearest-neighbour predictor", "nearest-neighbour predictors"},
    {"svmnet", {}, "a support vector classifier", "support vector classifiers"},
    {"save_handles", {}, "an optimisation problem", "optimisation problems"},
};

/// The variables of the table, once each.
const std::vector<std::string_view>& tableVariables() {
    static const std::vector<std::string_view> variables = [] {
        std::vector<std::string_view> names;
        for (const ModelKind& kind : modelKinds) {
            if (std::ranges::find(names, kind.variable) == names.end()) names.push_back(kind.variable);
        }
        return names;
    }();
    return variables;
}

bool reads(const Wanted& wanted, std::string_view field) {
    return std::ranges::find(wanted.fields, field, &Wanted::Field::name) != wanted.fields.end();
}

/// The kinds of model that the file holds: which variables of the table it holds, as `names` gives them or
/// else from one walk over its variables' names, then one reading of each variable of the table that it
/// holds, of its markers alone, each a single number. So a file of many variables, or of many empty
/// elements, that lacks the variable looked for is walked once, by that search, not once for each variable
/// of the table; the variables of the table that it holds are read up to their markers.
std::vector<const ModelKind*> kindsHeld(const std::filesystem::path& file,
                                        const std::vector<std::string_view>* variablesHeld) {
    std::vector<const ModelKind*> held;
    const std::vector<std::string_view> names =
        variablesHeld ? *variablesHeld : readMatVariablesAmong(file, tableVariables());
    for (const ModelKind& kind : modelKinds) {
        if (&*std::ranges::find(modelKinds, kind.variable, &ModelKind::variable) != &kind) continue;
        if (std::ranges::find(names, kind.variable) == names.end()) continue;
        const auto sharing = [&](const ModelKind& other) { return other.variable == kind.variable; };
        Wanted probe{.kind = Wanted::Kind::Records, .orEmpty = true};
        for (const ModelKind& other : modelKinds | std::views::filter(sharing)) {
            if (!other.marker.empty()) {
                probe.fields.push_back({std::string(other.marker),
                                        {.kind = Wanted::Kind::Numbers, .shape = Wanted::Shape::Single},
                                        true});
            }
        }
        std::optional<Value> value;
        try {
            value = readMatVariable(file, kind.variable, probe);
        } catch (const Misfit&) {
            // Of a kind that no marker tells apart, the variable is there, whatever it holds.
            if (kind.marker.empty()) held.push_back(&kind);
            continue;
        }
        if (!value) continue;
        const auto* record = value->as<Record>();
        for (const ModelKind& other : modelKinds | std::views::filter(sharing)) {
            if (other.marker.empty() || (record && record->find(other.marker, 0))) held.push_back(&other);
        }
    }
    return held;
}

}  // namespace

Value readVariable(const std::filesystem::path& file, std::string_view variable, const Wanted& wanted,
                   Progress& progress) {
    std::vector<std::string_view> held;
    if (std::optional<Value> value =
            readMatVariable(file, variable, wanted, progress, tableVariables(), held))
        return std::move(*value);
    if (variable.empty()) throw Misfit("it is empty");
    throw MissingVariable(fmt::format("it has no variable {}", variable), std::move(held));
}

std::optional<std::string> otherKind(const std::filesystem::path& file, std::string_view variable,
                                     const Wanted& wanted, const MissingPart& missing) {
    const auto own = std::ranges::find_if(modelKinds, [&](const ModelKind& kind) {
        if (!kind.marker.empty())
            return (variable.empty() || kind.variable == variable) && reads(wanted, kind.marker);
        return kind.variable == variable;
    });
    if (own == std::end(modelKinds)) return std::nullopt;
    const auto* lacking = dynamic_cast<const MissingVariable*>(&missing);
    const std::vector<const ModelKind*> held = kindsHeld(file, lacking ? &lacking->held() : nullptr);
    if (std::ranges::find(held, &*own) != held.end()) return std::nullopt;
    for (const ModelKind* kind : held) {
        if (kind->taken != own->taken)
            return fmt::format("it holds {}, and this window takes {}", kind->held, own->taken);
    }
    return std::nullopt;
}

std::optional<std::optional<QString>> savexml(Window& owner, std::string_view label,
                                              const std::function<Value()>& make, const QString& failed) {
    const auto file = uiputfile(owner, "Save As", ".xml");
    if (!file) return std::nullopt;
    return failedWrite(failed, [&] { writeXmlFile(*file, make, label, owner.progress()); });
}

}  // namespace brevak
