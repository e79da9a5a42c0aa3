#include "learners/neighbours.h"
#include "platform/numeric/ordering.h"
#include "platform/numeric/refusal.h"
#include "shell/data/class_coding.h"
#include "shell/data/normdata.h"
#include "shell/data/samples.h"

namespace brevak::learners {
namespace {

arma::vec distancesTo(const arma::rowvec& query, const arma::mat& references) {
    return arma::sqrt(arma::sum(arma::square(references.each_row() - query), 1));
}

KnnClassResult classifyEach(const arma::mat& queries,
                            const std::function<double(arma::uword row)>& classify) {
    if (queries.is_empty()) throw Refusal("The dataset is empty.");
    KnnClassResult result{.Out = arma::vec(queries.n_rows), .Teach = targetsOf(queries)};
    for (arma::uword row = 0; row < queries.n_rows; ++row) result.Out[row] = classify(row);
    const auto correct = static_cast<double>(arma::accu(result.Out == result.Teach));
    result.CorrectRate = correct / static_cast<double>(queries.n_rows) * 100;
    return result;
}

}  // namespace

double knn(const arma::rowvec& query, const arma::mat& references, const arma::vec& labels, arma::uword k) {
    const arma::uvec nearest = sortOrder(distancesTo(query, references)).head(std::min(k, references.n_rows));
    const arma::rowvec votes = arma::sum(onetom(labels(nearest), 1), 0);
    return static_cast<double>(maximum(votes).index + 1);
}

KnnClassResult knnc3(const arma::mat& queries, const arma::mat& training, arma::uword k) {
    const arma::mat points = inputsOf(queries);
    const arma::mat references = inputsOf(training);
    const arma::vec labels = targetsOf(training);
    return classifyEach(queries,
                        [&](arma::uword row) { return knn(points.row(row), references, labels, k); });
}

KnnClassResult wknnc(const arma::mat& queries, const arma::mat& training, arma::uword k, double threshold) {
    const arma::mat scaled = normdata(inputsOf(arma::join_cols(queries, training))).data;
    const arma::mat references = scaled.tail_rows(training.n_rows);
    const arma::vec labels = targetsOf(training);
    return classifyEach(queries, [&](arma::uword row) {
        const arma::vec distances = distancesTo(scaled.row(row), references) / std::sqrt(references.n_cols);
        const arma::uvec nearest = sortOrder(distances).head(k);
        const arma::vec weights = 1 - distances(nearest);
        // Averaging the differences from the nearest label keeps a unanimous vote whole.
        const double first = labels(nearest(0));
        const double mean = first + arma::accu((labels(nearest) - first) % weights) / arma::accu(weights);
        return std::fmod(mean, 1) >= threshold ? std::ceil(mean) : std::floor(mean);
    });
}

}  // namespace brevak::learners
