#include "app/modules.h"

#include "networks/windows/network_windows.h"

namespace brevak {
namespace {

template <class W, auto... arguments>
void centred(Workspace& workspace) {
    centrefig(&workspace.open<W>(arguments...));
}

/// For a module that keeps its window's class to itself.
template <Window& (*open)(Workspace&)>
void centred(Workspace& workspace) {
    centrefig(&open(workspace));
}

}  // namespace

std::vector<Module> modules() {
    return {
        // Evolving classifiers

        // Evolving predictors and clustering

        // Perceptron and radial basis networks
        {"MLPClass", centred<networks::mlpclass>},
        {"MLPReg", centred<networks::mlpreg>},
        {"mRBFClass", centred<networks::rbfclass>},
        {"RBFReg", centred<networks::rbfreg>},

        // Statistical and kernel learners

        // Feature and projection analysis

        // Visualisation

        // Optimisers

        // Cross-validation
    };
}

}  // namespace brevak
