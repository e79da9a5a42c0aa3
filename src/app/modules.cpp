#include "app/modules.h"

#include "crossval/windows/crossval_window.h"
#include "ecos/classifier_windows/classification_window.h"
#include "ecos/clustering/windows/clustering_windows.h"
#include "ecos/integration_window/integration_window.h"
#include "ecos/predictor_windows/predictor_windows.h"
#include "features/windows/bicluster_window.h"
#include "features/windows/class_distribution_window.h"
#include "features/windows/correlation_window.h"
#include "features/windows/snr_window.h"
#include "learners/windows/learner_windows.h"
#include "networks/windows/network_windows.h"
#include "optimise/classifier/windows/classifier_optimisers.h"
#include "optimise/general/windows/general_windows.h"
#include "projection/windows/lda_window.h"
#include "projection/windows/pca_window.h"
#include "visual/windows/visual_windows.h"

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
        {"ECF",
         [](Workspace& workspace) { centrefig(&ecos::classcombo(workspace, ecos::ClassifierType::Ecf)); }},
        {"ECMC",
         [](Workspace& workspace) { centrefig(&ecos::classcombo(workspace, ecos::ClassifierType::Ecmc)); }},
        {"mECFIntegrate", centred<ecos::integrategui>},

        // Evolving predictors and clustering
        {"mEfunnReg", centred<ecos::efunnreg>},
        {"DENFIS", centred<ecos::denfisguiexe>},
        {"ECM", centred<ecos::ecmgui>},
        {"kmeans", centred<ecos::kmeansgui>},

        // Perceptron and radial basis networks
        {"MLPClass", centred<networks::mlpclass>},
        {"MLPReg", centred<networks::mlpreg>},
        {"mRBFClass", centred<networks::rbfclass>},
        {"RBFReg", centred<networks::rbfreg>},

        // Statistical and kernel learners
        {"MLRReg", centred<learners::mlrreg>},
        {"mMLRClass", centred<learners::mlrclass>},
        {"mlogreg", centred<learners::logreg>},
        {"mknnreg", centred<learners::knnreg>},
        {"mSVMClass", centred<learners::svmclassgui>},

        // Feature and projection analysis
        {"snr", centred<features::SnrWindow>},
        {"Correlation", centred<features::CorrelationWindow>},
        {"mcdist", centred<features::ClassDistributionWindow>},
        {"mBiCluster", centred<features::BiclusterWindow>},
        {"bicluster", centred<features::BiclusterWindow>},
        {"PCA_visualisation", centred<projection::PcaWindow>},
        {"mLDA", centred<projection::LdaWindow>},

        // Visualisation
        {"TwoDimension_Visualisation", [](Workspace& workspace) { visual::v2d2(workspace); }},
        {"ThreeDimentionalVisualisation", centred<visual::v3d1>},
        {"surfplot", centred<visual::vsurf1>},

        // Optimisers
        {"ESECF", centred<optimise::es>},
        {"GAECF", centred<optimise::ga>},
        {"mGES", centred<optimise::genes>},
        {"mGGA", centred<optimise::genga>},

        // Cross-validation
        {"mCV", centred<crossval::cvgui>},
    };
}

}  // namespace brevak
