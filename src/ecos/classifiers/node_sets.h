#pragma once

#include <armadillo>
#include <fmt/format.h>
#include <string>

#include "platform/files/wanted.h"

// The checks of a loaded class's node set, whose parts hold one item per node.

namespace brevak::ecos {

/// Refuses a part of the node set of class `set` (from 1), `w(set)`, that does not have an item for each of
/// its `nodes`, naming the part and the class.
class NodeSetParts {
public:
    NodeSetParts(std::size_t set, arma::uword nodes) : set_(set), nodes_(nodes) {}

    /// The name of a part, or of item `item` (from 1) of a part that is a list, as a file holds it.
    std::string name(const char* part) const { return fmt::format("w({}).{}", set_, part); }
    std::string name(const char* part, std::size_t item) const {
        return fmt::format("w({}).{}{{{}}}", set_, part, item);
    }

    /// A part of `items` `unit`s, one per node; with `orEmpty`, or none.
    void perNode(const char* part, arma::uword items, const char* unit, bool orEmpty = false) const {
        if (items == nodes_ || (orEmpty && items == 0)) return;
        throw Misfit(fmt::format("the field {} has {} {}{}, where {} is {}", name(part), items, unit,
                                 items == 1 ? "" : "s", name("rn"), nodes_));
    }
    /// A part of `columns` each row, as the count `count` gives.
    void width(const std::string& part, const arma::mat& matrix, arma::uword columns,
               const std::string& count) const {
        if (matrix.n_cols == columns) return;
        // An item is named by its path alone, as the judging of a file names it.
        throw Misfit(fmt::format("{}{} has {} column{}, where {} is {}",
                                 part.ends_with('}') ? "" : "the field ", part, matrix.n_cols,
                                 matrix.n_cols == 1 ? "" : "s", count, columns));
    }
    /// A part of the dimensions of `like`, the part named `likeName`, or an empty one.
    void shapedAs(const char* part, const arma::mat& matrix, const char* likeName,
                  const arma::mat& like) const {
        if (matrix.is_empty() || arma::size(matrix) == arma::size(like)) return;
        throw Misfit(fmt::format("the field {} is {} x {}, where {} is {} x {}", name(part), matrix.n_rows,
                                 matrix.n_cols, name(likeName), like.n_rows, like.n_cols));
    }
    /// A part of a row of `columns` per node, or an empty one.
    void rowsOf(const char* part, const arma::mat& matrix, arma::uword columns) const {
        if (matrix.is_empty() || arma::size(matrix) == arma::size(nodes_, columns)) return;
        throw Misfit(fmt::format("the field {} is {} x {}, and should be {} x {}, or be empty", name(part),
                                 matrix.n_rows, matrix.n_cols, nodes_, columns));
    }

private:
    std::size_t set_;
    arma::uword nodes_;
};

}  // namespace brevak::ecos
