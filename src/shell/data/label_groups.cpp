#include "shell/data/label_groups.h"

#include "platform/numeric/ordering.h"
#include "shell/data/samples.h"

namespace brevak {

std::vector<LabelGroup> groupByLabel(const arma::vec& labels) {
    const arma::uvec order = sortOrder(labels);
    std::vector<LabelGroup> groups;
    for (arma::uword first = 0, end = 0; first < order.n_elem; first = end) {
        const double label = labels(order(first));
        while (end < order.n_elem && !sortsBefore(label, labels(order(end)))) ++end;
        groups.push_back({label, order.subvec(first, end - 1)});
    }
    return groups;
}

bool areClassLabels(const arma::vec& labels) {
    return labels.is_finite() && isint(labels);
}

}  // namespace brevak
