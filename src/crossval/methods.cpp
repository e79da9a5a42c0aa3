#include "crossval/methods.h"

#include <fmt/format.h>

#include "crossval/fits.h"
#include "platform/numeric/refusal.h"

namespace brevak::crossval {
namespace {

using Items = std::vector<ParamItem>;

ParamItem edit(std::string label, std::string initial) {
    return {ParamItem::Style::Edit, {std::move(initial)}, std::move(label)};
}

ParamItem popup(std::string label, std::initializer_list<std::string> entries) {
    return {ParamItem::Style::Popupmenu, entries, std::move(label)};
}

Items operator+(Items first, const Items& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// The blanks that end a label are part of it: the report shows them.
std::vector<Method> makeMethods() {
    const Items network{edit("Number of Hidden Units   ", "3"), edit("Number of Training Cycles   ", "300"),
                        edit("Output Value Precision   ", "0.0001"),
                        edit("Output Function Precision   ", "0.0001")};
    const Items mlp = network + Items{popup("Output Activation Function   ", {"linear"}),
                                      popup("Optimisation   ", {"scg", "quasinew"})};
    const Items rbf = network + Items{popup("Activation Function   ", {"gaussian"})};
    const Items svm{popup("SVM Kernal   ", {"Polynomial", "RBF", "Linear"}),
                    edit("Degree, Gamma, N/A   ", "1")};
    const Items ecmc{edit("Maximum Influence Field   ", "1"), edit("Minimum Influence Field   ", "0.01"),
                     edit("M of N ", "3")};
    const Items learning{edit("Number of Membership Functions   ", "2"), edit("Number of Epochs   ", "4")};
    const Items ecf = ecmc + learning;
    const Items denfis = Items{edit("Distance Threshold   ", "0.1")} + learning;
    const Items efunn{edit("Sensitivity threshold", "0.9"),
                      edit("Error threshold", "0.1"),
                      edit("Number of membership functions", "3"),
                      edit("Learning rate for W1", "0.01"),
                      edit("Learning rate for W2", "0.01"),
                      popup("Pruning?", {"No", "Yes"}),
                      edit("Node Age (for pruning)", "60"),
                      popup("Aggregation?", {"No", "Yes"}),
                      edit("Maximum Field for Self-tuning EFuNN(0 ~ 1)", "0.5"),
                      edit("Number of active rule nodes", "2"),
                      popup("EFuNN Version", {"Basic", "Self-Tuning"}),
                      popup("Recurrent connection?", {"No", "Yes"})};

    using enum Task;
    return {
        {"Multiple Linear Regression", Prediction, linearPredictor, "mlrregnet"},
        {"Logarithmic Regression", Prediction, powerLawPredictor, "logregnet"},
        {.label = "Weighted K Nearest Neighbour",
         .task = Prediction,
         .prepare = neighbourPredictor,
         .items = {edit("Number of Neighbours", "3")},
         .dialogTitle = "Step 2.1: Network Parameter Settings",
         .alreadyLocal = true},
        {"Multi-Layer Perceptron", Prediction, mlpPredictor, "mlpregnet", mlp},
        {"Radial Basis Function", Prediction, rbfPredictor, "rbfregnet", rbf},
        {"Dynamic Evolving Neuro-Fuzzy Inference System", Prediction, denfisPredictor, "res", denfis},
        {"Evolving Fuzzy Neural Networks", Prediction, efunnPredictor, "", efunn},

        {"Multiple Linear Regression", Classification, linearClassifier, "mlrclassnet"},
        {.label = "Support Vector Machine",
         .task = Classification,
         .prepare = svmClassifier,
         .variable = "svmnet",
         .items = svm,
         .renumbersClasses = true},
        {"Multi-Layer Perceptron", Classification, mlpClassifier, "mlpclassnet", mlp},
        {"Radial Basis Function", Classification, rbfClassifier, "rbfclassnet", rbf},
        {.label = "Evolving Classificaiton Function",
         .task = Classification,
         .prepare = ecfClassifier,
         .variable = "res",
         .items = ecf,
         .renumbersClasses = true},
        {.label = "Evolving Clustering Method for Classification",
         .task = Classification,
         .prepare = ecmcClassifier,
         .variable = "res",
         .items = ecmc,
         .renumbersClasses = true,
         .needsTwoClasses = true},
    };
}

}  // namespace

std::string taskName(Task task) {
    return task == Task::Prediction ? "Prediction" : "Classification";
}

std::vector<std::string> Method::defaults() const {
    std::vector<std::string> answers;
    answers.reserve(items.size());
    for (const ParamItem& item : items) answers.push_back(item.value.front());
    return answers;
}

std::span<const Method> methods() {
    static const std::vector<Method> table = makeMethods();
    return table;
}

const Method& findMethod(Task task, std::string_view label) {
    for (const Method& method : methods()) {
        if (method.task == task && method.label == label) return method;
    }
    throw Refusal(fmt::format("{} has no method {}.", taskName(task), label));
}

}  // namespace brevak::crossval
