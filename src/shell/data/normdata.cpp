#include "shell/data/normdata.h"

#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"

namespace brevak {
namespace {

constexpr double zeroStandIn = 1e-10;

/// Gives whether a zero was replaced.
bool takeLogarithm(std::span<double> values, Normalisation option) {
    bool replaced = false;
    for (double& value : values) {
        if (value < 0) throw Refusal("The logarithm of a negative value cannot be taken.");
        if (value == 0) {
            value = zeroStandIn;
            replaced = true;
        }
        value = option == Normalisation::Log2 ? std::log2(value) : std::log10(value);
    }
    return replaced;
}

}  // namespace

NormalisedData normdata(arma::mat data, Normalisation option) {
    const NormalisationNotices notices = normaliseTogether({&data, 1}, data.n_cols, option);
    return {notices, std::move(data)};
}

NormalisationNotices normaliseTogether(std::span<arma::mat> parts, arma::uword columns,
                                       Normalisation option) {
    std::vector<arma::mat*> filled;
    arma::mat extremes;
    for (arma::mat& part : parts) {
        if (part.is_empty()) continue;
        filled.push_back(&part);
        extremes = arma::join_cols(extremes, columnMinima(part), columnMaxima(part));
    }
    NormalisationNotices notices;
    if (filled.empty()) return notices;

    const arma::rowvec minima = columnMinima(extremes);
    const arma::rowvec ranges = columnMaxima(extremes) - minima;
    const arma::uvec varying = arma::find(ranges.head(columns) != 0);
    if (option == Normalisation::Linear) {
        notices.zeroRange = varying.n_elem < columns;
        for (arma::mat* part : filled) {
            for (const arma::uword column : varying) {
                part->col(column) -= minima[column];
                part->col(column) /= ranges[column];
            }
        }
        return notices;
    }
    notices.zeroRange = columns > 0 && ranges[0] == 0;
    if (varying.is_empty()) return notices;
    for (arma::mat* part : filled) {
        if (takeLogarithm({part->memptr(), part->n_rows * columns}, option)) notices.zerosReplaced = true;
    }
    return notices;
}

}  // namespace brevak
