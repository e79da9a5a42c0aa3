#include "ecos/clustering/windows/cluster_plot.h"

#include "platform/neural/pca.h"
#include "shell/data/label_groups.h"

namespace brevak::ecos {
namespace {

/// One line, broken between the circles.
Line circles(const arma::mat& centres, const arma::vec& radii) {
    constexpr arma::uword corners = 72;
    arma::vec angles = arma::linspace(0, 2 * arma::datum::pi, corners + 1);
    angles.insert_rows(angles.n_elem, arma::vec{arma::datum::nan});
    const auto coordinates = [&](const arma::vec& unitCircle, arma::uword axis) -> arma::vec {
        arma::mat offsets = unitCircle * radii.t();
        return arma::vectorise(offsets.each_row() + centres.col(axis).t());
    };
    return {.x = coordinates(arma::cos(angles), 0),
            .y = coordinates(arma::sin(angles), 1),
            .colour = colours::grey,
            .width = 1,
            .name = "Radii"};
}

}  // namespace

Plot clusterPlot(const Clusters& clusters, const arma::vec& radii, ClusterView view, Progress& progress) {
    // The groups first, as sorting the labels takes four times their size for a while: the projection of
    // the samples, as large as they are, is not held meanwhile.
    const std::vector<LabelGroup> groups = groupByLabel(clusters.Index);
    const bool principal = view == ClusterView::PrincipalComponents && clusters.Input.n_rows > 1;
    // Both planes have orthonormal axes, so a cluster's ball shows as a circle of the same radius.
    const arma::mat plane =
        principal ? pca(clusters.Input, 2, progress).vectors : arma::mat(arma::eye(clusters.Input.n_cols, 2));
    const arma::mat samples = clusters.Input * plane;
    const arma::mat centres = clusters.Cent * plane;

    Plot plot{.x = {principal ? "First principal component" : "First variable of the range"},
              .y = {principal ? "Second principal component" : "Second variable of the range"},
              .equalScales = !radii.is_empty()};
    if (!radii.is_empty()) plot.add(circles(centres, radii));
    for (const auto& [number, rows] : groups) {
        const arma::mat members = samples.rows(rows);
        plot.add(Markers{.x = members.col(0),
                         .y = members.col(1),
                         .colour = seriesColour(static_cast<std::size_t>(number) - 1),
                         .size = 6,
                         .filled = true});
    }
    plot.add(Markers{.x = centres.col(0),
                     .y = centres.col(1),
                     .colour = colours::black,
                     .symbol = Symbol::Plus,
                     .size = 13,
                     .name = "Centres"});
    plot.add(Texts{.x = centres.col(0), .y = centres.col(1), .fontSize = 9, .bold = true});
    return plot;
}

}  // namespace brevak::ecos
