#include <QtWidgets>

#include "budget.h"
#include "optimise/classifier/windows/classifier_optimisers.h"
#include "optimise/general/windows/general_windows.h"
#include "support/fixtures.h"

// Whole searches in their windows, which show the progress.

namespace brevak::optimise {
namespace {

void type(const Window& window, const char* tag, const QString& text) {
    auto* box = window.findChild<QLineEdit*>(tag);
    box->selectAll();
    box->insert(text);
    emit box->editingFinished();
}

void press(const Window& window, const char* tag) {
    window.findChild<QAbstractButton*>(tag)->click();
    QCoreApplication::processEvents();
}

void choose(const Window& window, const char* tag, int item) {
    window.findChild<QComboBox*>(tag)->setCurrentIndex(item);
}

void enterProblem(const Window& window, const char* expression, const char* variableType, const char* apply) {
    type(window, expression, "sin(X1)*X2 - (X3-2)^2 + sqrt(X4) - abs(X5-X1)");
    choose(window, variableType, 1);
    for (int variable = 0; variable < 5; ++variable) {
        choose(window, "popupmenu4", variable);
        press(window, apply);
    }
}

void search(benchmark::State& state, const Window& window, const QString& first, const QString& second) {
    type(window, "edit1", first);
    type(window, "edit2", second);
    for (auto _ : state) press(window, "pushbutton1");
    if (window.findChild<QMessageBox*>()) state.SkipWithError("The search was refused.");
}

BUDGET(optimise_expression_es_100000, 1000) {
    Workspace workspace(Random(1));
    const Window& window = genes(workspace);
    enterProblem(window, "edit40", "popupmenu3", "pushbutton8");
    type(window, "edit22", "100");
    search(state, window, "50", "1000");
}

void searchGenetically(benchmark::State& state, int replacement) {
    Workspace workspace(Random(1));
    const Window& window = genga(workspace);
    enterProblem(window, "edit29", "popupmenu5", "pushbutton9");
    choose(window, "popupmenu1", replacement);
    search(state, window, "1000", "100");
}

BUDGET(optimise_expression_ga_100000, 1000) {
    searchGenetically(state, 0);
}

BUDGET(optimise_expression_steady_ga_100000, 1000) {
    searchGenetically(state, 1);
}

BUDGET(optimise_ecf_es_50x50_wine, 1500) {
    Workspace workspace(Random(1));
    workspace.brevakdata.append({"wine", test::example("wine.txt")});
    const Window& window = es(workspace);
    type(window, "edit22", "50");
    search(state, window, "50", "50");
}

BUDGET(optimise_ecf_ga_50x50_wine, 1500) {
    Workspace workspace(Random(1));
    workspace.brevakdata.append({"wine", test::example("wine.txt")});
    search(state, ga(workspace), "50", "50");
}

}  // namespace
}  // namespace brevak::optimise
