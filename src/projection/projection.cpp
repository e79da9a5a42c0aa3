#include "projection/projection.h"

#include "platform/neural/pca.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/refusal.h"
#include "projection/nlda.h"
#include "shell/data/samples.h"

namespace brevak::projection {
namespace {

Projection onComponents(const arma::mat& analysed, arma::vec output, Progress& progress) {
    PrincipalComponents components = principalComponents(analysed, progress);
    if (!components.values.is_finite()) throw Refusal("The data contain values that are not finite.");
    return {components.vectors.project(analysed, progress), std::move(components.values),
            std::move(components.vectors), std::move(output)};
}

}  // namespace

arma::mat Projection::leading(arma::uword count) const {
    const arma::mat columns = ndata.head_cols(count);
    return output.is_empty() ? columns : arma::join_rows(columns, output);
}

Projection principalProjection(const arma::mat& data, bool hasOutput, Progress& progress) {
    // The inputs are read where the dataset holds them, never copied: a copy of 5,000 x 1,000 is 40 MB of
    // fresh pages on the owning thread.
    return hasOutput ? onComponents(InputColumns(data), targetsOf(data), progress)
                     : onComponents(data, {}, progress);
}

Projection discriminantProjection(const arma::mat& data, Progress& progress) {
    auto [values, vectors] = nlda(data, std::nullopt, progress);
    // Saved as data, so in blocks that follow the shape alone, as the principal projection. The inputs are
    // read in place and the product is made before the labels' column: a copy of 20,000 x 1,000 and a join
    // of its projection held the owning thread for 0.15 to 0.2 s. Not filled first, so that the blocks fault
    // in its pages on their own threads.
    arma::mat projected(data.n_rows, vectors.n_cols + 1, arma::fill::none);
    productInto(projected, InputColumns(data), vectors, progress);
    projected.col(vectors.n_cols) = targetsOf(data);
    // The vectors move into the basis: a copy of 1,000 x 1,000 is 8 MB of fresh pages on the owning thread.
    return {std::move(projected), values.t(), OrthonormalBasis(std::move(vectors))};
}

}  // namespace brevak::projection
