#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "shell/data/number_list.h"
#include "shell/data/samples.h"
#include "shell/dialogs/question.h"
#include "shell/frame/adddata.h"
#include "shell/main_window/dataset_commands.h"

namespace brevak {
namespace {

constexpr const char* tooLongText = "The length of the label is too long";

/// For `return refuse(...)`.
std::nullopt_t refuse(Window& window, const QString& text) {
    warndlg(window, text);
    return std::nullopt;
}

std::optional<arma::mat> joined(Window& window, const std::vector<Dataset>& selected) {
    if (selected.size() != 2) return refuse(window, "You must select two datasets.");
    const arma::mat& first = selected[0].matrix();
    const arma::mat& second = selected[1].matrix();
    const QString what = brevakquestdlg(window, "Would you like to join the samples or the variables?",
                                        "Join Method", {"samples", "variables"}, "samples");
    if (what.isEmpty()) return std::nullopt;
    if (what == "samples") {
        if (first.n_cols == second.n_cols)
            return computed(window, [&] { return arma::mat(arma::join_cols(first, second)); });
        return refuse(
            window,
            "The two selected datasets has different number of variables and therefore can not be joined");
    }
    if (first.n_rows == second.n_rows)
        return computed(window, [&] { return arma::mat(arma::join_rows(first, second)); });
    return refuse(
        window, "The two selected datasets has different number of samples and therefore can not be joined");
}

/// What to extract, and from which dataset.
struct Extraction {
    NumberList labels;
    Dataset source;
};

std::optional<Extraction> typedExtraction(Window& window, const Dataset& source) {
    const auto typed = inputdlg(window,
                                "Please specify the variable or sample numbers to be extracted. e.g. to "
                                "extract variable 1 2 3 4 5 and 10 13 use command: 1-5 10 13",
                                "Input variable or sample numbers");
    if (!typed) return std::nullopt;
    return Extraction{NumberList(std::string_view(typed->toStdString())), source};
}

std::optional<Extraction> listedExtraction(Window& window, const Dataset& first, const Dataset& second) {
    const auto sizesOfOne = [](const Dataset& dataset) {
        return int{dataset.matrix().n_rows == 1} + int{dataset.matrix().n_cols == 1};
    };
    if (sizesOfOne(first) + sizesOfOne(second) != 1) {
        msgbox(window, "Only one of the dataset should be single column dataset, Please check to see if "
                       "correct datasets are selected");
        return std::nullopt;
    }
    if (sizesOfOne(first) == 1) return Extraction{NumberList(first.matrix()), second};
    return Extraction{NumberList(second.matrix()), first};
}

std::optional<arma::mat> extractedVariables(Window& window, const NumberList& labels, const arma::mat& data) {
    if (labels.length() >= static_cast<double>(data.n_cols)) return refuse(window, tooLongText);
    if (!labels.within(data.n_cols)) {
        return refuse(window, "One or more feature label is invalid, please check the label and try again");
    }
    arma::uvec columns = labels.indices();
    const arma::uword output = data.n_cols - 1;
    if (!arma::any(columns == output)) {
        const QString answer = brevakquestdlg(
            window, "Output column is not in the feature label. Would you like to include the output column?",
            "Output?", {"Yes", "No"}, "Yes");
        if (answer.isEmpty()) return std::nullopt;
        if (answer == "Yes") columns = arma::join_cols(columns, arma::uvec{output});
    }
    return computed(window, [&] { return arma::mat(data.cols(columns)); });
}

std::optional<arma::mat> extractedSamples(Window& window, const NumberList& labels, const arma::mat& data) {
    if (labels.length() > static_cast<double>(data.n_rows)) return refuse(window, tooLongText);
    if (!labels.within(data.n_rows)) {
        return refuse(window, "One or more sample label is invalid, please check the label and try again");
    }
    const arma::uvec rows = labels.indices();
    return computed(window, [&] { return arma::mat(data.rows(rows)); });
}

std::optional<arma::mat> extracted(Window& window, const std::vector<Dataset>& selected) {
    if (selected.size() > 2) {
        msgbox(window,
               "Please select one dataset only if you would like to enter the variable or sample numbers "
               "yourself, or select two datasets, where one being the variable or sample numbers",
               "Too many datasets has been selected.");
        return std::nullopt;
    }
    std::optional<Extraction> extraction;
    if (!selected.empty()) {
        extraction = selected.size() == 1 ? typedExtraction(window, selected[0])
                                          : listedExtraction(window, selected[0], selected[1]);
        if (!extraction) return std::nullopt;
    }
    const QString what = brevakquestdlg(window, "Would you like to extract samples or variables",
                                        "Select extraction type", {"Variables", "Samples"}, "Variables");
    if (what.isEmpty() || !extraction) return std::nullopt;

    const auto& [labels, source] = *extraction;
    if (labels.length() == 0) return refuse(window, "No variable or sample number was given.");
    return what == "Variables" ? extractedVariables(window, labels, source.matrix())
                               : extractedSamples(window, labels, source.matrix());
}

/// An empty label would read as a closed question.
QString buttonLabel(const Dataset& dataset) {
    return dataset.name.empty() ? "(no name)" : toText(dataset.name);
}

std::optional<arma::mat> eigenTransformed(Window& window, const std::vector<Dataset>& selected) {
    if (selected.size() != 2) {
        msgbox(window, "Eigen Transform requires two datasets to work. One eigen matrix and one dataset that "
                       "is compatible with this eigen matrix. You can select multiple datasets by holding "
                       "down the ctrl key and click on the desired datasets.");
        return std::nullopt;
    }
    const QStringList names{buttonLabel(selected[0]), buttonLabel(selected[1])};
    const QString chosen = brevakquestdlg(window, "Which of the following is the eigen matrix?",
                                          "Select Eigen Matrix", names, names[1]);
    if (chosen.isEmpty()) return std::nullopt;
    const arma::mat& eigenMatrix = selected[chosen == names[0] ? 0 : 1].matrix();
    const arma::mat& data = selected[chosen == names[0] ? 1 : 0].matrix();

    const QString answer =
        brevakquestdlg(window, "Does the data contain output?", "Output included?", {"Yes", "No"}, "Yes");
    if (answer.isEmpty()) return std::nullopt;
    const bool hasOutput = answer == "Yes";
    if (data.n_cols != eigenMatrix.n_rows + (hasOutput ? 1 : 0)) {
        return refuse(window, "Eigen Matrix size mismatch, transformation can not be carried out");
    }
    return computed(window, [&] {
        if (hasOutput) return arma::mat(arma::join_rows(inputsOf(data) * eigenMatrix, targetsOf(data)));
        return arma::mat(data * eigenMatrix);
    });
}

}  // namespace

void btn_join_Callback(const CommandContext& context) {
    std::optional<arma::mat> result = joined(context.window, context.selected());
    if (!result) return;
    const auto name =
        inputdlg(context.window, "Please enter the name for the joined dataset", "Dataset name");
    if (name) context.workspace.brevakdata.append({name->toStdString(), std::move(*result)});
}

void btn_extract_Callback(const CommandContext& context) {
    std::optional<arma::mat> result = extracted(context.window, context.selected());
    if (result) adddata(context.window, context.workspace, std::move(*result));
}

void btn_multiply_Callback(const CommandContext& context) {
    std::optional<arma::mat> result = eigenTransformed(context.window, context.selected());
    if (result) adddata(context.window, context.workspace, std::move(*result));
}

}  // namespace brevak
