#include "optimise/general/windows/general_windows.h"

#include "optimise/evolution/windows/search_window.h"
#include "optimise/evolution/windows/settings.h"
#include "optimise/general/engines.h"
#include "optimise/general/windows/population_lists.h"
#include "optimise/general/windows/problem_editor.h"
#include "platform/numeric/refusal.h"
#include "ui_genes.h"
#include "ui_genga.h"

namespace brevak::optimise {
namespace {

using Echo = ProblemEditor::Echo;

/// A fitness is any number, not a share.
constexpr const char* scoreLabel = "Score";

/// What the two windows share: the problem, its file commands and the display of a search.
class GeneralWindow : public SearchWindow {
protected:
    GeneralWindow(Workspace& workspace, Coding coding) : SearchWindow(workspace), coding_(coding) {}

    void bindProblem(const ProblemControls& editor, const PopulationLists& lists) {
        editor_.emplace(*this, editor, coding_);
        lists_ = lists;
        controls().chart->draw(progressPlot({}, scoreLabel));
    }

    void onSaveProblem(QObject* command, Echo echo) {
        holdDuringSearch(command);
        on(command, [this, echo] { editor_->save(echo); });
    }

    void onLoadProblem(QObject* command) {
        holdDuringSearch(command);
        on(command, [this] { editor_->load("Save data file", Echo::Off); });
    }

    void onNoteCsv(QAbstractButton* button, QLineEdit* name) {
        onNoteFile(button, ".csv", std::bind_front(&QLineEdit::setText, name));
    }

    /// A copy, as the problem can be edited during a search. Throws a message if it has no variables.
    Problem requiredProblem() const {
        if (editor_->problem().variables.empty()) throw Refusal("No equation defined");
        return editor_->problem();
    }

    void prepareDisplay(const Problem& problem) const {
        controls().genomeLength->setText(toText(genomeLength(problem, coding_)));
        controls().bestScore->setText("0");
        lists_.clear();
    }

    void showSearch(const Problem& problem, bool twoDecimals, const SearchState& state) const {
        if (state.best) {
            const double score = state.best->score;
            controls().bestScore->setText(toText(twoDecimals ? std::floor(100 * score) / 100 : score));
        }
        if (!state.history.record.empty()) controls().chart->draw(progressPlot(state.history, scoreLabel));
        lists_.show(problem, coding_, state);
    }

    ProblemEditor& editor() { return *editor_; }

private:
    Coding coding_;
    std::optional<ProblemEditor> editor_;
    PopulationLists lists_{};
};

class GenesWindow : public GeneralWindow {
public:
    explicit GenesWindow(Workspace& workspace) : GeneralWindow(workspace, Coding::Genes) {
        ui_.setupUi(this);
        bindSearch(SearchControls::ofStrategy(ui_));
        bindProblem({.expression = ui_.edit40,
                     .count = ui_.edit38,
                     .list = ui_.listbox1,
                     .selector = ui_.popupmenu4,
                     .type = ui_.popupmenu3,
                     .lower = ui_.edit36,
                     .upper = ui_.edit37,
                     .bits = ui_.edit39,
                     .apply = ui_.pushbutton8},
                    PopulationLists::of(ui_));
        StrategyControls::of(ui_).connect(*this);
        onSaveProblem(ui_.pushbutton10, Echo::On);
        onSaveProblem(ui_.SaveN, Echo::Off);
        onLoadProblem(ui_.LoadN);
        holdDuringSearch(ui_.pushbutton9);
        on(ui_.pushbutton9, &GenesWindow::pushbutton9_Callback);
        onHelp(ui_.About1, "doc/GenEsHelp.htm");
        onHelp(ui_.Documentation1, "doc/About.htm");
        bindNotes();
    }

private:
    void bindNotes() {
        onNoteCsv(ui_.pushbutton2, ui_.edit6);
        onNoteCsv(ui_.pushbutton3, ui_.edit3);
        onNoteCsv(ui_.pushbutton4, ui_.edit4);
        makeExclusive(*this, {ui_.checkbox1, ui_.checkbox3});
        makeExclusive(*this, {ui_.radiobutton1, ui_.radiobutton2, ui_.radiobutton3});
        makeExclusive(*this, {ui_.radiobutton4, ui_.radiobutton5});
        interlock(*this, ui_.checkbox6, {ui_.checkbox6}, {ui_.checkbox2});
    }

    void pushbutton9_Callback() {
        if (editor().load("Load data file", Echo::On)) editor().applyAll();
    }

    void pushbutton1_Callback() override {
        const Problem problem = requiredProblem();
        const ESParm parm = StrategyControls::of(ui_).read(ui_.checkbox4->isChecked());
        if (const auto fault = genes_errorcheck(problem, parm)) throw Refusal(*fault);
        prepareDisplay(problem);
        runSearch(std::bind_front(genes2, problem, parm),
                  std::bind_front(&GenesWindow::showSearch, this, problem, false));
    }

    Ui::genes ui_;
};

class GengaWindow : public GeneralWindow {
public:
    explicit GengaWindow(Workspace& workspace) : GeneralWindow(workspace, Coding::Bits) {
        ui_.setupUi(this);
        bindSearch(SearchControls::ofGenetic(ui_));
        bindProblem({.expression = ui_.edit29,
                     .count = ui_.edit30,
                     .list = ui_.listbox1,
                     .selector = ui_.popupmenu4,
                     .type = ui_.popupmenu5,
                     .lower = ui_.edit31,
                     .upper = ui_.edit32,
                     .bits = ui_.edit33,
                     .apply = ui_.pushbutton9},
                    PopulationLists::of(ui_));
        GeneticControls::of(ui_).connect(*this, /*expectedFlips=*/1, /*exactFlips=*/0.01);
        onSaveProblem(ui_.pushbutton10, Echo::On);
        onSaveProblem(ui_.FuncSave, Echo::On);
        onLoadProblem(ui_.pushbutton11);
        onLoadProblem(ui_.FuncLoad);
        onNoteCsv(ui_.pushbutton6, ui_.edit12);
        onNoteCsv(ui_.pushbutton7, ui_.edit7);
        onNoteCsv(ui_.pushbutton8, ui_.edit8);
        onHelp(ui_.About1, "doc/GenGaHelp.htm");
        onHelp(ui_.Documentation1, "doc/About.htm");
    }

private:
    void pushbutton1_Callback() override {
        const Problem problem = requiredProblem();
        const GAParm parm = GeneticControls::of(ui_).read();
        prepareDisplay(problem);
        controls().generationsLeft->setText(toText(parm.NumEpochs));
        controls().individualsLeft->setText(toText(parm.NumIndStr));
        if (const auto fault = checkall(problem, parm)) throw Refusal(*fault);
        const bool twoDecimals = parm.replacement == Replacement::Generational;
        runSearch(std::bind_front(genga2, problem, parm),
                  std::bind_front(&GengaWindow::showSearch, this, problem, twoDecimals));
    }

    Ui::genga ui_;
};

}  // namespace

Window& genes(Workspace& workspace) {
    return workspace.open<GenesWindow>();
}

Window& genga(Workspace& workspace) {
    return workspace.open<GengaWindow>();
}

}  // namespace brevak::optimise
