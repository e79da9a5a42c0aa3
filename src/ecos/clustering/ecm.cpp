#include "ecos/clustering/ecm.h"

#include <fmt/format.h>

#include "ecos/denfis/inference.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/parameters.h"
#include "platform/numeric/refusal.h"

namespace brevak::ecos {
namespace {

void startCluster(EcmModel& model, const arma::rowvec& sample) {
    model.clusters.Cent.insert_rows(model.clusters.Cent.n_rows, sample);
    model.Radius.insert_rows(model.Radius.n_elem, arma::vec{model.MinField});
}

/// `distances` are those from the sample to the centres.
void learn(EcmModel& model, const arma::rowvec& sample, const arma::vec& distances) {
    if (arma::any(distances <= model.Radius)) return;

    // The diameter that each cluster would need to hold both the sample and all that it holds now.
    const auto [diameter, chosen] = minimum(distances + model.Radius);
    if (diameter > 2 * model.MaxField) return startCluster(model, sample);

    model.Radius[chosen] = diameter / 2;
    auto centre = model.clusters.Cent.row(chosen);
    centre = sample + (centre - sample) * (model.Radius[chosen] / distances[chosen]);
}

}  // namespace

void EcmModel::check() const {
    clusters.check();
    // The header ties the centres to the rows of the radii, which an empty field of rows and no columns has
    // too.
    if (Radius.n_elem != clusters.Cent.n_rows) {
        throw Misfit(
            fmt::format("the fields Radius and Cent do not agree: Radius holds {} radii, and Cent {} "
                        "centres",
                        Radius.n_elem, clusters.Cent.n_rows));
    }
    if (!Radius.is_empty() && Radius.min() < 0) throw Misfit("the field Radius holds a radius below 0");
}

EcmModel ecm1(const arma::mat& data, const EcmParameters& parameters, EcmModel model, Progress& progress) {
    requireClusterable(data);
    setParameter(model.MaxField, parameters.dthr, 0);
    setParameter(model.MinField, parameters.minfield, 0);
    arma::mat& centres = model.clusters.Cent;
    if (centres.is_empty()) startCluster(model, data.row(0));
    if (centres.n_cols != data.n_cols) {
        throw Refusal(
            fmt::format("The model has {} variables and the data have {}. Reset it to cluster these data.",
                        centres.n_cols, data.n_cols));
    }

    // The pass and the assignment to the clusters count alike.
    Steps steps(progress, 2 * static_cast<double>(data.n_rows), "ECM clustering is running. Please wait...");
    arma::rowvec sample;
    arma::vec distances;
    for (arma::uword row = 0; row < data.n_rows; ++row) {
        steps.advance();
        sample = data.row(row);
        denfisDistances(centres, sample, distances);
        learn(model, sample, distances);
    }
    model.clusters = nearestClusters(data, centres, steps, static_cast<double>(data.n_rows));
    return model;
}

}  // namespace brevak::ecos
