#pragma once

#include <armadillo>
#include <string_view>
#include <vector>

namespace brevak {

/// Sample or variable numbers, from 1, in any order and with repeats. Ranges stay unexpanded until they have
/// been checked against the data, so "1-9999999999" costs nothing.
class NumberList {
public:
    /// Pieces between blanks, as in "10 1-5": a whole number, or a range with both ends included. A piece is
    /// read as far as it makes sense.
    explicit NumberList(std::string_view typed);
    /// The values of a row or column.
    explicit NumberList(const arma::mat& values);

    double length() const;
    /// Whether every number is whole and from 1 to `highest`.
    bool within(arma::uword highest) const;
    /// The numbers as indices from 0. Check length() and within() first.
    arma::uvec indices() const;

private:
    struct Range {
        double first;
        double last;
    };

    void addPiece(std::string_view piece);

    std::vector<Range> ranges_;  ///< none is empty
};

}  // namespace brevak
