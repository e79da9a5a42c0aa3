#include "visual/v2d2_data.h"

#include "platform/numeric/ordering.h"

namespace brevak::visual {

std::optional<V2d2Data> v2d2_selectdata(const Dataset& dataset) {
    if (dataset.matrix().n_rows < 2 || dataset.matrix().n_cols == 0) return std::nullopt;
    V2d2Data data{.FileName = dataset.name, .Data0 = dataset.matrix()};
    if (data.Nx() == 1) data.Data0.insert_cols(1, numbersFromTo(1, data.Nd()));
    data.Mini = columnMinima(data.Data0);
    data.Maxi = columnMaxima(data.Data0);
    data.Data1 = v2d2_normdata(data);
    return data;
}

arma::mat v2d2_normdata(const V2d2Data& data) {
    arma::mat scaled = data.Data0;
    for (arma::uword j = 0; j < scaled.n_cols; ++j) {
        if (data.Maxi(j) == data.Mini(j)) {
            scaled.col(j).replace(data.Mini(j), 0.5);
        } else {
            scaled.col(j) = (scaled.col(j) - data.Mini(j)) / (data.Maxi(j) - data.Mini(j));
        }
    }
    return scaled;
}

arma::vec numbersFromTo(arma::uword first, arma::uword last) {
    return arma::regspace(static_cast<double>(first), static_cast<double>(last));
}

std::vector<double> variableTicks(arma::uword count) {
    struct Spacing {
        arma::uword mostVariables, second, step;
    };
    constexpr Spacing spacings[] = {{10, 2, 1}, {20, 3, 2}, {50, 5, 5}, {100, 10, 10}, {200, 20, 20}};
    for (const Spacing& spacing : spacings) {
        if (count > spacing.mostVariables) continue;
        std::vector<double> ticks{1};
        for (arma::uword tick = spacing.second; tick <= count; tick += spacing.step)
            ticks.push_back(static_cast<double>(tick));
        return ticks;
    }
    return {1, static_cast<double>(count)};
}

}  // namespace brevak::visual
