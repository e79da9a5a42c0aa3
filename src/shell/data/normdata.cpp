#include "shell/data/normdata.h"

#include <algorithm>
#include <stdexcept>

#include "platform/numeric/ordering.h"

namespace brevak {
namespace {

constexpr double zeroStandIn = 1e-10;

void takeLogarithm(NormalisedData& result, Normalisation option) {
    for (double& value : result.data) {
        if (value < 0) throw std::domain_error("The logarithm of a negative value cannot be taken.");
        if (value == 0) {
            value = zeroStandIn;
            result.zerosReplaced = true;
        }
        value = option == Normalisation::Log2 ? std::log2(value) : std::log10(value);
    }
}

}  // namespace

NormalisedData normdata(arma::mat data, Normalisation option) {
    NormalisedData result{std::move(data)};
    if (result.data.is_empty()) return result;

    const arma::rowvec minima = columnMinima(result.data);
    const arma::rowvec ranges = columnMaxima(result.data) - minima;
    for (arma::uword column = 0; column < ranges.n_elem; ++column) {
        if (ranges[column] == 0) {
            result.zeroRange = true;
        } else if (option == Normalisation::Linear) {
            result.data.col(column) -= minima[column];
            result.data.col(column) /= ranges[column];
        } else {
            takeLogarithm(result, option);
            break;
        }
    }
    return result;
}

}  // namespace brevak
