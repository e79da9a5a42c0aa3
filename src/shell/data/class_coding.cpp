#include "shell/data/class_coding.h"

#include <fmt/format.h>
#include <stdexcept>

#include "platform/numeric/refusal.h"
#include "shell/data/label_groups.h"
#include "shell/data/samples.h"

namespace brevak {

arma::uword classCount(const arma::vec& labels) {
    if (labels.is_empty()) throw Refusal("The dataset is empty.");
    if (!areClassLabels(labels)) throw Refusal("Class labels must be whole numbers.");
    const double count = labels.max() - labels.min() + 1;
    if (count > mostClasses) {
        throw Refusal(fmt::format("The labels span more than {} classes.", mostClasses));
    }
    return static_cast<arma::uword>(count);
}

namespace {

void requireFromOne(double label) {
    if (!isint(label) || label < 1 || label > mostClasses)
        throw Refusal(fmt::format("Class labels must be whole numbers from 1 to {}.", mostClasses));
}

}  // namespace

void requireClassLabels(const arma::vec& labels) {
    classCount(labels);
    for (const double label : labels) requireFromOne(label);
}

arma::mat onetom(const arma::vec& labels, arma::uword numc) {
    for (const double label : labels) {
        requireFromOne(label);
        numc = std::max(numc, static_cast<arma::uword>(label));
    }
    arma::mat coded(labels.n_elem, numc, arma::fill::zeros);
    for (arma::uword row = 0; row < labels.n_elem; ++row)
        coded(row, static_cast<arma::uword>(labels[row]) - 1) = 1;
    return coded;
}

arma::mat onetom(const arma::vec& labels, arma::uword numc, const arma::vec& classconv) {
    arma::mat coded(labels.n_elem, numc, arma::fill::zeros);
    for (arma::uword column = 0; column < classconv.n_elem; ++column) {
        for (arma::uword row = 0; row < labels.n_elem; ++row) {
            if (labels[row] != classconv[column]) continue;
            if (column >= coded.n_cols) coded.resize(coded.n_rows, column + 1);
            coded(row, column) = 1;
        }
    }
    return coded;
}

arma::mat mtoone(const arma::mat& data, arma::uword numc) {
    const arma::mat coded = data.tail_cols(numc);
    arma::vec classes(data.n_rows, arma::fill::zeros);
    for (arma::uword column = 0; column < numc; ++column) {
        for (arma::uword row = 0; row < data.n_rows; ++row) {
            if (coded(row, column) == 0) continue;
            if (classes[row] != 0) throw Refusal("A sample is coded as several classes.");
            classes[row] = static_cast<double>(column + 1);
        }
    }
    return arma::join_rows(data.head_cols(data.n_cols - numc), classes);
}

}  // namespace brevak
