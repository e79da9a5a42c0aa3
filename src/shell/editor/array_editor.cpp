#include "shell/editor/array_editor.h"

#include <QPushButton>
#include <QScrollBar>

#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "platform/text/numbers.h"
#include "platform/ui/controls.h"
#include "platform/ui/messages.h"
#include "shell/data/samples.h"
#include "shell/dialogs/question.h"
#include "shell/editor/cell_grid.h"
#include "shell/editor/pager.h"
#include "shell/frame/adddata.h"

namespace brevak {
namespace {

using Selection = CellGrid::Selection;

class ArrayEditor : public Window {
public:
    ArrayEditor(Workspace& workspace, Dataset source, std::optional<arma::mat> edited = {});

private:
    void layOut();
    QLayout* commandRow();

    const arma::mat& matrix() const { return edited_ ? *edited_ : source_.matrix(); }
    void redraw() { grid_->redraw(matrix(), rows_.first(), columns_.first()); }
    void enableCommands();
    /// The column or row of the matrix that the selected header shows now.
    arma::uword selectedIndex() const;
    std::optional<std::size_t> positionInList() const;

    void AllEdit(arma::uword row, arma::uword column, const QString& text);
    void DeleteRowCol();
    void sortbyvar();
    void shufflerows();
    void BTNsave();
    void BTNsaveas() { adddata(*this, workspace_, matrix()); }

    Workspace& workspace_;
    Dataset source_;                   ///< as opened or last saved
    std::optional<arma::mat> edited_;  ///< copied at the first change, so that looking costs nothing
    Pager columns_;
    Pager rows_;
    CellGrid* grid_;
    QPushButton* delete_ = nullptr;
    QPushButton* sort_ = nullptr;
};

ArrayEditor::ArrayEditor(Workspace& workspace, Dataset source, std::optional<arma::mat> edited)
    : workspace_(workspace),
      source_(std::move(source)),
      edited_(std::move(edited)),
      columns_(*this, Qt::Horizontal, matrix().n_cols, [this] { redraw(); }),
      rows_(*this, Qt::Vertical, matrix().n_rows, [this] { redraw(); }),
      grid_(new CellGrid(*this, rows_.shown(), columns_.shown(),
                         {[this] { enableCommands(); }, std::bind_front(&ArrayEditor::AllEdit, this)})) {
    setObjectName("MainFig");
    setWindowTitle("Brevak-Array Viewer, " + toText(source_.name));
    layOut();
    enableCommands();
    redraw();
}

void ArrayEditor::layOut() {
    setCentralWidget(new QWidget);
    auto* page = new QGridLayout;
    auto* whole = new QVBoxLayout(centralWidget());
    whole->addLayout(page);

    page->addLayout(columns_.pageControls(), 0, 1);
    page->addLayout(rows_.pageControls(), 1, 0);
    page->addWidget(grid_, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    if (rows_.slider()) page->addWidget(rows_.slider(), 1, 2);
    if (columns_.slider()) page->addWidget(columns_.slider(), 2, 1);
    page->setAlignment(Qt::AlignLeft);
    whole->addLayout(commandRow());
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QLayout* ArrayEditor::commandRow() {
    auto* row = new QHBoxLayout;
    const auto add = [&](const char* tag, const char* caption, void (ArrayEditor::*command)()) {
        auto* button = new QPushButton(caption);
        button->setObjectName(tag);
        row->addWidget(button);
        on(button, command);
        return button;
    };
    delete_ = add("BTNdelete", "Delete", &ArrayEditor::DeleteRowCol);
    add("BTNsave", "Save", &ArrayEditor::BTNsave);
    add("BTNsaveas", "Save As", &ArrayEditor::BTNsaveas);
    sort_ = add("BTNsortbyvar", "Sort By Var", &ArrayEditor::sortbyvar);
    add("BTNshufflerows", "Shuffle", &ArrayEditor::shufflerows);
    row->addStretch();
    add("BTNcancel", "Close", &ArrayEditor::dismiss);
    return row;
}

void ArrayEditor::enableCommands() {
    const std::optional<Selection>& selection = grid_->selection();
    delete_->setEnabled(selection.has_value());
    sort_->setEnabled(selection && selection->kind == Selection::Column);
}

arma::uword ArrayEditor::selectedIndex() const {
    const Selection selection = grid_->selection().value();
    return (selection.kind == Selection::Column ? columns_ : rows_).first() + selection.place;
}

// Names need not be distinct: among namesakes, the entry that this window shows comes first.
std::optional<std::size_t> ArrayEditor::positionInList() const {
    const DatasetList& list = workspace_.brevakdata;
    for (std::size_t position = 0; position < list.size(); ++position) {
        const Dataset entry = list.at(position);
        if (entry.name == source_.name && &entry.matrix() == &source_.matrix()) return position;
    }
    return list.find(source_.name);
}

void ArrayEditor::AllEdit(arma::uword row, arma::uword column, const QString& text) {
    const arma::uword matrixRow = rows_.first() + row;
    const arma::uword matrixColumn = columns_.first() + column;
    const std::vector<double> numbers = str2num(text.toStdString());
    if (numbers.empty()) return grid_->setText(row, column, toText(matrix()(matrixRow, matrixColumn)));
    if (numbers.size() > 1) throw Refusal("A cell holds one number only. Its value is unchanged.");

    if (!edited_) edited_ = source_.matrix();
    (*edited_)(matrixRow, matrixColumn) = numbers.front();
}

void ArrayEditor::DeleteRowCol() {
    arma::mat rest = matrix();
    if (grid_->selection().value().kind == Selection::Column) {
        rest.shed_col(selectedIndex());
    } else {
        rest.shed_row(selectedIndex());
    }
    if (!rest.is_empty()) centrefig(&workspace_.create<ArrayEditor>(source_, std::move(rest)));
    dismiss();
}

void ArrayEditor::sortbyvar() {
    edited_ = arma::mat(matrix().rows(sortOrder(matrix().col(selectedIndex()))));
    redraw();
}

void ArrayEditor::shufflerows() {
    edited_ = shuffle(matrix(), workspace_.random);
    redraw();
}

void ArrayEditor::BTNsave() {
    const std::optional<std::size_t> position = positionInList();
    if (!position) {
        warndlg(*this,
                "There is no dataset named \"" + toText(source_.name) +
                    "\" in the Available Dataset List. Use Save As to add it.",
                "Data Not Saved");
        return;
    }
    const QString answer = brevakquestdlg(*this, "Are you sure you want to overwrite the original data?",
                                          "Replace", {"Yes", "No"}, "No");
    if (answer != "Yes") return;

    source_ = Dataset(workspace_.brevakdata.at(*position).name, matrix());
    edited_.reset();
    workspace_.brevakdata.replace(*position, source_);
}

}  // namespace

void arrayeditor(Window& owner, Workspace& workspace, const Dataset& dataset) {
    if (dataset.matrix().is_empty()) {
        warndlg(owner, '"' + toText(dataset.name) + "\" is empty, so there is nothing to show.");
    } else {
        centrefig(&workspace.create<ArrayEditor>(dataset));
    }
}

}  // namespace brevak
