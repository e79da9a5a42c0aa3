#include "platform/numeric/memberships.h"

namespace brevak {
namespace {

double triangle(double value, double centre, double halfWidth) {
    if (value == centre) return 1;
    if (value > centre - halfWidth && value < centre) return (value - (centre - halfWidth)) / halfWidth;
    if (value > centre && value < centre + halfWidth) return (centre + halfWidth - value) / halfWidth;
    return 0;
}

}  // namespace

void fuzzify(const arma::mat& values, arma::uword mf, arma::mat& degrees) {
    double lowest = 0;
    double highest = 1;
    for (const double value : values) {
        if (value < lowest) lowest = value;
        if (value > highest) highest = value;
    }
    const double delta = (highest - lowest) / static_cast<double>(mf - 1);
    degrees.set_size(values.n_rows, values.n_cols * mf);
    for (arma::uword column = 0; column < values.n_cols; ++column) {
        for (arma::uword k = 0; k < mf; ++k) {
            const double centre = static_cast<double>(k) * delta + lowest;
            for (arma::uword row = 0; row < values.n_rows; ++row) {
                degrees.at(row, column * mf + k) = triangle(values.at(row, column), centre, delta);
            }
        }
    }
}

}  // namespace brevak
