#include <QApplication>
#include <QPushButton>

#include "budget.h"
#include "shell/data/cvsplit.h"
#include "shell/data/normdata.h"
#include "shell/editor/array_editor.h"

namespace brevak {
namespace {

Dataset largeDataset() {
    return {"large", Random(1).uniformMatrix(100'000, 50)};
}

/// An editor on the large dataset, drawn after every step.
class OpenEditor {
public:
    explicit OpenEditor(const Dataset& dataset) {
        arrayeditor(workspace_.create<Window>(), workspace_, dataset);
        QApplication::processEvents();
    }

    void press(const char* tag) const {
        for (const QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* button = window->findChild<QPushButton*>(tag)) button->click();
        }
        QApplication::processEvents();
    }

private:
    Workspace workspace_;
};

BUDGET(normalise_100000x50, 150) {
    const Dataset dataset = largeDataset();
    for (auto _ : state) benchmark::DoNotOptimize(normdata(dataset.matrix()));
}

BUDGET(split_100000x50, 150) {
    const Dataset dataset = largeDataset();
    Random random(1);
    for (auto _ : state) benchmark::DoNotOptimize(cvsplit(dataset.matrix(), 10, SplitMode::Random, random));
}

/// A split of 1 GB in random order, beside a copy of it ("copy_ms"). Each value of the split is read from a
/// line of memory of its own, and the new matrices' pages are faulted in, so it may take twice what a copy
/// into fresh memory takes.
BUDGET(split_hold_out_random_12500000x10, 3000) {
    const arma::mat data = Random(1).uniformMatrix(12'500'000, 10);
    Random random(1);
    double copy = arma::datum::inf;
    for (auto _ : state) {
        state.PauseTiming();
        arma::wall_clock clock;
        clock.tic();
        benchmark::DoNotOptimize(arma::mat(data));
        copy = std::min(copy, clock.toc());
        state.ResumeTiming();
        benchmark::DoNotOptimize(cvsplit(data, 0.5, SplitMode::Random, random));
    }
    state.counters["copy_ms"] = copy * 1000;
}

BUDGET(transpose_100000x50, 150) {
    const Dataset dataset = largeDataset();
    for (auto _ : state) benchmark::DoNotOptimize(arma::mat(dataset.matrix().t()));
}

BUDGET(editor_sort_100000x50, 150) {
    const OpenEditor editor(largeDataset());
    bool first = false;
    for (auto _ : state) {
        editor.press((first = !first) ? "x1" : "x2");
        editor.press("BTNsortbyvar");
    }
}

BUDGET(editor_open_100000x50, 50) {
    const Dataset dataset = largeDataset();
    for (auto _ : state) const OpenEditor editor(dataset);
}

BUDGET(editor_page_100000x50, 50) {
    const OpenEditor editor(largeDataset());
    for (auto _ : state) editor.press("Down");
}

}  // namespace
}  // namespace brevak
