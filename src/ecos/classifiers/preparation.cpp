#include "ecos/classifiers/preparation.h"

#include "platform/numeric/refusal.h"
#include "shell/data/label_groups.h"
#include "shell/data/samples.h"

namespace brevak::ecos {

bool classcheck(const arma::mat& data) {
    return !areClassLabels(targetsOf(data));
}

void requireColumns(const arma::mat& data, arma::uword inputs) {
    if (data.n_rows == 0 || data.n_cols < 2)
        throw Refusal("The dataset needs samples with inputs and a class.");
    if (inputs > 0 && data.n_cols != inputs + 1) throw Refusal("The data do not have the network's inputs.");
}

arma::mat scaledInputs(const arma::mat& inputs, const arma::rowvec& mini, const arma::rowvec& maxi,
                       const arma::rowvec& weights) {
    if (inputs.n_cols != mini.n_elem) throw Refusal("The data do not have the network's inputs.");
    arma::mat scaled(arma::size(inputs), arma::fill::zeros);
    for (arma::uword i = 0; i < inputs.n_cols; ++i) {
        if (maxi(i) != mini(i)) scaled.col(i) = (inputs.col(i) - mini(i)) * weights(i) / (maxi(i) - mini(i));
    }
    return scaled;
}

arma::vec classNumbers(const arma::mat& data, double minOutput) {
    return targetsOf(data) - minOutput + 1;
}

arma::mat errorRows(const arma::vec& desired, const arma::vec& predicted) {
    const arma::uvec wrong = arma::find(desired != predicted);
    if (wrong.is_empty()) return {};
    return arma::join_rows(arma::conv_to<arma::vec>::from(wrong) + 1, desired(wrong), predicted(wrong));
}

double percentCorrect(arma::uword samples, arma::uword errors) {
    return static_cast<double>(samples - errors) * 100 / static_cast<double>(samples);
}

}  // namespace brevak::ecos
