#include "optimise/general/windows/problem_editor.h"

#include <fmt/ranges.h>

#include "platform/files/mat_file.h"
#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "shell/frame/model_files.h"

namespace brevak::optimise {
namespace {

constexpr const char* fileVariable = "save_handles";

/// A cancelled chooser shows as 0.
void printChoice(const std::optional<std::filesystem::path>& file) {
    fmt::print("FileName = {}\nPathName = {}\n", file ? file->filename().string() : "0",
               file ? (file->parent_path() / "").string() : "0");
    if (file) fmt::print("savefile = {}\n", file->string());
}

void printProblem(std::string_view name, const Problem& problem) {
    std::vector<std::string> range;
    std::vector<std::size_t> bits;
    std::vector<int> types;
    for (const ProblemVariable& variable : problem.variables) {
        range.push_back(num2str(variable.range.lower) + " " + num2str(variable.range.upper));
        bits.push_back(variable.bits);
        types.push_back(static_cast<int>(variable.type));
    }
    fmt::print("{} =\n    info: {}\n    total_var: {}\n", name, fmt::join(problem.info(), "; "),
               range.size());
    fmt::print("    range: [{}]\n    bits: [{}]\n    var_type: [{}]\n    FitFunc: {}\n",
               fmt::join(range, "; "), fmt::join(bits, " "), fmt::join(types, " "), problem.FitFunc);
}

}  // namespace

ProblemEditor::ProblemEditor(Window& window, const ProblemControls& controls, Coding coding)
    : window_(window), controls_(controls), coding_(coding) {
    controls.expression->setMaxLength(static_cast<int>(longestExpression));
    // A search works on its own copy of the problem.
    const auto on = [&](QObject* control, void (ProblemEditor::*step)()) {
        window.on(control, std::bind_front(step, this), Window::WhileBusy::Allow);
    };
    on(controls.expression, &ProblemEditor::enterExpression);
    on(controls.count, &ProblemEditor::rebuild);
    on(controls.list, &ProblemEditor::showSelected);
    on(controls.apply, &ProblemEditor::apply);
}

void ProblemEditor::enterExpression() {
    const std::string text = controls_.expression->text().toStdString();
    // An empty list makes the next rebuild start afresh.
    if (text.empty() && coding_ == Coding::Bits) return controls_.list->setLines({});
    problem_.FitFunc = text;
    controls_.count->setText(toText(countVariables(text)));
    rebuild();
}

void ProblemEditor::rebuild() {
    const bool afresh = controls_.list->lineCount() == 0;
    const std::size_t count = wholeNumberIn(controls_.count, afresh ? 0 : 1, mostVariables);
    if (afresh) problem_.variables.clear();
    problem_.variables.resize(count);
    showVariables();
}

void ProblemEditor::apply() {
    const std::size_t count = wholeNumberIn(controls_.count, 0, mostVariables);
    const auto type = static_cast<VarType>(controls_.type->currentIndex() + 1);
    const bool hasBits = coding_ == Coding::Bits || type == VarType::Binary;
    const ProblemVariable variable{.type = type,
                                   .range = {numberIn(controls_.lower), numberIn(controls_.upper)},
                                   .bits = hasBits ? wholeNumberIn(controls_.bits, 0, mostBits) : 1,
                                   .defined = true};

    if (count == 0 && controls_.list->lineCount() > 0) {
        problem_.variables.clear();
    } else if (count == 0 || count != controls_.list->lineCount()) {
        throw Refusal("Enter an expression or the number of variables first.");
    } else {
        problem_.variables.at(controls_.selector->currentIndex()) = variable;
    }
    controls_.list->setLines(toText(problem_.info()));
}

void ProblemEditor::applyAll() {
    for (ProblemVariable& variable : problem_.variables) {
        if (coding_ == Coding::Genes) variable.bits = variable.width();
        variable.defined = true;
    }
    controls_.list->setLines(toText(problem_.info()));
    controls_.list->select(problem_.variables.size() - 1);
    showSelected();
}

void ProblemEditor::showVariables() {
    controls_.selector->clear();
    for (std::size_t i = 1; i <= problem_.variables.size(); ++i)
        controls_.selector->addItem("Var " + toText(i));
    controls_.list->setLines(toText(problem_.info()));
    if (!problem_.variables.empty()) controls_.list->select(0);
}

void ProblemEditor::showSelected() {
    const std::optional<std::size_t> line = controls_.list->selected();
    if (!line) return;
    const ProblemVariable& variable = problem_.variables.at(*line);
    controls_.selector->setCurrentIndex(static_cast<int>(*line));
    controls_.type->setCurrentIndex(static_cast<int>(variable.type) - 1);
    controls_.lower->setText(toText(variable.range.lower));
    controls_.upper->setText(toText(variable.range.upper));
    if (coding_ == Coding::Bits) controls_.bits->setText(toText(variable.bits));
}

void ProblemEditor::save(Echo echo) const {
    const auto file = uiputfile(window_, "Save data file", ".mat", {.addExtension = false});
    if (echo == Echo::On) printChoice(file);
    if (!file) return;
    const Problem shown{controls_.expression->text().toStdString(), problem_.variables};
    if (echo == Echo::On) printProblem(fileVariable, shown);
    if (const auto failure = failedWrite("Saving the problem file has failed.", [&] {
            writeMatFile(*file, {{fileVariable, problemRecord(shown)}}, window_.progress());
        }))
        warndlg(window_, *failure);
}

bool ProblemEditor::load(const QString& title, Echo echo) {
    // Reading a problem checks it.
    const auto loaded = loadModel<Problem>(window_, title, fileVariable, [](const Problem&) {});
    if (!loaded) return false;
    problem_ = *loaded;
    if (echo == Echo::On) {
        printProblem("handles", problem_);
        fmt::print("rows = 1\ncols = {}\n", problem_.variables.size());
    }
    controls_.expression->setText(toText(problem_.FitFunc));
    controls_.count->setText(toText(problem_.variables.size()));
    showVariables();
    showSelected();
    return true;
}

}  // namespace brevak::optimise
