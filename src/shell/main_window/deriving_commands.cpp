#include <algorithm>
#include <fmt/format.h>

#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "shell/data/cvsplit.h"
#include "shell/dialogs/menudlg.h"
#include "shell/dialogs/question.h"
#include "shell/frame/normalisation_messages.h"
#include "shell/main_window/dataset_commands.h"

namespace brevak {
namespace {

constexpr const char* holdOutItem = "Hold-Out with specified ratio";

/// From the first point on.
std::string extensionOf(const std::string& name) {
    return name.substr(std::min(name.find('.'), name.size()));
}

/// Appends `matrix` as, say, iris_Transposed_3.txt: the source, what was done, and the next count.
void appendDerived(Workspace& workspace, const Dataset& source, std::string_view done,
                   std::string_view extension, arma::mat matrix) {
    const std::string base = source.name.substr(0, source.name.find('.'));
    workspace.brevakdata.append(
        {fmt::format("{}_{}_{}{}", base, done, ++workspace.count, extension), std::move(matrix)});
}

double holdOutRatio(const QLineEdit* box) {
    const std::optional<double> percentage = typedNumber(box);
    if (!percentage || *percentage < 0 || *percentage > 100) {
        throw Refusal("The hold-out ratio must be a number from 0 to 100.");
    }
    return *percentage / 100;
}

SplitMode splitModeNamed(const QString& name) {
    if (name == "Random") return SplitMode::Random;
    return name == "Sequential" ? SplitMode::Sequential : SplitMode::Interleave;
}

Normalisation normalisationNamed(const QString& name) {
    if (name == "Linear") return Normalisation::Linear;
    return name == "Log2" ? Normalisation::Log2 : Normalisation::Log10;
}

bool haveEqualWidths(const std::vector<Dataset>& datasets) {
    return std::ranges::all_of(datasets, [&](const Dataset& dataset) {
        return dataset.matrix().n_cols == datasets.front().matrix().n_cols;
    });
}

}  // namespace

void btn_split_Callback(const CommandContext& context, const QLineEdit* percentage) {
    Workspace& workspace = context.workspace;
    if (workspace.brevakdata.empty()) {
        return uiwait(warndlg(context.window, "No dataset is currently selected.", "Data save failed"));
    }
    const QStringList answers =
        menudlg(context.window,
                {{"Which split method would you like?",
                  {holdOutItem, "3 fold cross validation", "5 fold cross validation",
                   "10 fold cross validation", "20 fold cross validation"}},
                 {"Which sampling method would you like?", {"Random", "Sequential", "Interleave"}}},
                "Split Data Dialog");
    if (answers.isEmpty()) return;

    const QString& method = answers[0];
    const QString& sampling = answers[1];
    const bool holdOut = method == holdOutItem;
    const double nfold = holdOut ? holdOutRatio(percentage) : method.section(' ', 0, 0).toDouble();
    for (const Dataset& source : context.selected()) {
        std::vector<arma::mat> parts = computed(context.window, [&] {
            return cvsplit(source.matrix(), nfold, splitModeNamed(sampling), workspace.random);
        });
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string part = holdOut ? num2str((i == 0 ? nfold : 1 - nfold) * 100) + '%'
                                             : fmt::format("{}-{}_fold", i + 1, parts.size());
            appendDerived(workspace, source, sampling.toStdString() + '_' + part, ".txt",
                          std::move(parts[i]));
        }
    }
}

void btn_normalise_Callback(const CommandContext& context) {
    Window& window = context.window;
    const QString hasClasses = brevakquestdlg(window, "Does the dataset contains output for classification?",
                                              "classification Exists?", {"Yes", "No"}, "Yes");
    const QString method = brevakquestdlg(window, "Please select a normalisation method.",
                                          "Normalisation Options", {"Linear", "Log2", "Log10"}, "Linear");
    if (hasClasses.isEmpty() || method.isEmpty()) return;
    if (context.workspace.brevakdata.empty()) return uiwait(warndlg(window, noDatasetsText, noDatasetsTitle));

    const std::vector<Dataset> sources = context.selected();
    if (sources.empty()) return;
    if (!haveEqualWidths(sources)) {
        warndlg(window, "The selected datasets have different number of variables, therefore they can not be "
                        "normalised together");
        return;
    }
    const bool keepClasses = hasClasses == "Yes";
    const arma::uword width = sources.front().matrix().n_cols;
    std::vector<arma::mat> scaled;
    const auto messages = computed(window, [&] {
        scaled.reserve(sources.size());
        for (const Dataset& source : sources) scaled.push_back(source.matrix());
        return normaliseTogether(scaled, keepClasses && width > 0 ? width - 1 : width,
                                 normalisationNamed(method));
    });
    showNormalisationMessages(window, messages);

    const std::string done = keepClasses ? method.toStdString() + "_Normalised" : "Normalised";
    for (std::size_t i = 0; i < sources.size(); ++i) {
        appendDerived(context.workspace, sources[i], done, extensionOf(sources[i].name),
                      std::move(scaled[i]));
    }
}

void btn_transpose_Callback(const CommandContext& context) {
    if (context.workspace.brevakdata.empty()) {
        QMessageBox* warning = warndlg(context.window, noDatasetsText, noDatasetsTitle);
        centrefig(warning);
        return uiwait(warning);
    }
    for (const Dataset& source : context.selected()) {
        appendDerived(context.workspace, source, "Transposed", extensionOf(source.name),
                      computed(context.window, [&] { return arma::mat(source.matrix().t()); }));
    }
}

}  // namespace brevak
