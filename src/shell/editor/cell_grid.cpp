#include "shell/editor/cell_grid.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "platform/text/numbers.h"
#include "platform/ui/controls.h"

namespace brevak {
namespace {

constexpr int boxwidth = 75;
constexpr int boxheight = 20;
constexpr int shownDigits = 6;
constexpr int textMargin = 10;

/// Larger than boxwidth x boxheight only where the font needs it.
QSize boxSize(const QFontMetrics& font) {
    return QSize(boxwidth, boxheight)
        .expandedTo({font.horizontalAdvance("-8.88888e-08") + textMargin, font.height() + 2});
}

void colour(QLineEdit* box, bool selected) {
    const QString style = selected ? "QLineEdit { background: red; color: white; }" : "";
    if (box->styleSheet() != style) box->setStyleSheet(style);
}

}  // namespace

CellGrid::CellGrid(Window& window, arma::uword rows, arma::uword columns, Callbacks callbacks)
    : callbacks_(std::move(callbacks)) {
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins({});
    layout->setSpacing(1);
    const QSize size = boxSize(fontMetrics());
    const auto place = [&](QWidget* box, arma::uword row, arma::uword column) {
        box->setFixedSize(size);
        layout->addWidget(box, static_cast<int>(row), static_cast<int>(column));
    };

    for (arma::uword column = 0; column < columns; ++column) {
        columnHeaders_.push_back(newHeader(window, "x" + toText(column + 1), {Selection::Column, column}));
        place(columnHeaders_.back(), 0, column + 1);
    }
    for (arma::uword row = 0; row < rows; ++row) {
        // The tags of the row headers count from the bottom.
        rowHeaders_.push_back(newHeader(window, "y" + toText(rows - row), {Selection::Row, row}));
        place(rowHeaders_.back(), row + 1, 0);
        for (arma::uword column = 0; column < columns; ++column) {
            cells_.push_back({newCell(window, row, column)});
            place(cells_.back().box, row + 1, column + 1);
        }
    }
}

QPushButton* CellGrid::newHeader(Window& window, const QString& tag, Selection header) {
    auto* button = new QPushButton(this);
    button->setObjectName(tag);
    button->setCheckable(true);
    window.on(button, [this, header] { highlight(header); });
    return button;
}

QLineEdit* CellGrid::newCell(Window& window, arma::uword row, arma::uword column) {
    auto* box = new QLineEdit(this);
    box->setObjectName(toText(column + 1) + '_' + toText(row + 1));
    box->setAlignment(Qt::AlignRight);
    box->setFrame(false);
    window.on(box, [this, row, column] { confirm(row, column); });
    return box;
}

void CellGrid::redraw(const arma::mat& matrix, arma::uword firstRow, arma::uword firstColumn) {
    for (arma::uword column = 0; column < columnHeaders_.size(); ++column) {
        columnHeaders_[column]->setText(toText(firstColumn + column + 1));
    }
    for (arma::uword row = 0; row < rowHeaders_.size(); ++row) {
        rowHeaders_[row]->setText(toText(firstRow + row + 1));
        for (arma::uword column = 0; column < columnHeaders_.size(); ++column) {
            setText(row, column, toText(num2str(matrix(firstRow + row, firstColumn + column), shownDigits)));
        }
    }
}

void CellGrid::setText(arma::uword row, arma::uword column, const QString& text) {
    cell(row, column).box->setText(text);
    cell(row, column).confirmedText = text;
}

void CellGrid::highlight(Selection pressed) {
    selection_ = selection_ == pressed ? std::nullopt : std::optional(pressed);
    for (arma::uword column = 0; column < columnHeaders_.size(); ++column) {
        columnHeaders_[column]->setChecked(selection_ == Selection{Selection::Column, column});
    }
    for (arma::uword row = 0; row < rowHeaders_.size(); ++row) {
        rowHeaders_[row]->setChecked(selection_ == Selection{Selection::Row, row});
        for (arma::uword column = 0; column < columnHeaders_.size(); ++column) {
            colour(cell(row, column).box,
                   rowHeaders_[row]->isChecked() || columnHeaders_[column]->isChecked());
        }
    }
    callbacks_.selectionChanged();
}

// A cell shows its value rounded, so an unchanged text must not be read back.
void CellGrid::confirm(arma::uword row, arma::uword column) {
    const QString text = cell(row, column).box->text();
    if (std::exchange(cell(row, column).confirmedText, text) != text) callbacks_.edited(row, column, text);
}

}  // namespace brevak
