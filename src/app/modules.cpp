#include "app/modules.h"

namespace brevak {
namespace {

template <class W, auto... arguments>
void centred(Workspace& workspace) {
    centrefig(&workspace.open<W>(arguments...));
}

}  // namespace

std::vector<Module> modules() {
    return {
        // Evolving classifiers

        // Evolving predictors and clustering

        // Perceptron and radial basis networks

        // Statistical and kernel learners

        // Feature and projection analysis

        // Visualisation

        // Optimisers

        // Cross-validation
    };
}

}  // namespace brevak
