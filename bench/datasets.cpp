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
