#pragma once

#include <QWidget>
#include <armadillo>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/window.h"

class QLineEdit;
class QPushButton;

namespace brevak {

/// A fixed set of cells under and beside header buttons, showing one page of a matrix. Rows and columns here
/// are places on the screen, from 0 at the top left.
class CellGrid : public QWidget {
public:
    /// The header that is down. It stays in its place when the page changes.
    struct Selection {
        enum Kind { Column, Row };
        Kind kind;
        arma::uword place;
        bool operator==(const Selection&) const = default;
    };

    struct Callbacks {
        std::function<void()> selectionChanged;
        /// The user has confirmed a text other than the one that the cell showed.
        std::function<void(arma::uword row, arma::uword column, const QString& text)> edited;
    };

    CellGrid(Window& window, arma::uword rows, arma::uword columns, Callbacks callbacks);

    /// Rewrites the texts of all cells and headers.
    void redraw(const arma::mat& matrix, arma::uword firstRow, arma::uword firstColumn);
    void setText(arma::uword row, arma::uword column, const QString& text);

    const std::optional<Selection>& selection() const { return selection_; }

private:
    struct Cell {
        QLineEdit* box;
        QString confirmedText;
    };

    QPushButton* newHeader(Window& window, const QString& tag, Selection header);
    QLineEdit* newCell(Window& window, arma::uword row, arma::uword column);
    Cell& cell(arma::uword row, arma::uword column) { return cells_[row * columnHeaders_.size() + column]; }

    void highlight(Selection pressed);
    void confirm(arma::uword row, arma::uword column);

    Callbacks callbacks_;
    std::vector<QPushButton*> columnHeaders_;
    std::vector<QPushButton*> rowHeaders_;
    std::vector<Cell> cells_;  ///< row by row
    std::optional<Selection> selection_;
};

}  // namespace brevak
