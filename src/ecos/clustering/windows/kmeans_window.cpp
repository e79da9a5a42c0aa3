#include "ecos/clustering/kmc.h"
#include "ecos/clustering/windows/clustering_window.h"
#include "ecos/clustering/windows/clustering_windows.h"
#include "ui_kmeansgui.h"

namespace brevak::ecos {
namespace {

class KMeansWindow : public ClusteringWindow {
public:
    explicit KMeansWindow(Workspace& workspace) : ClusteringWindow(workspace) {
        ui_.setupUi(this);
        connectControls("doc/kmeansgui.htm");
        showClusters("Ready");
    }

private:
    const Clusters* clusters() const override { return result_ ? &*result_ : nullptr; }

    Run readParameters() override {
        return [this, k = wholeNumberIn(ui_.edit_k)](const arma::mat& data) {
            result_ = kmc1(data, k, workspace().random, progress());
        };
    }

    Ui::kmeansgui ui_;
    std::optional<Clusters> result_;
};

}  // namespace

Window& kmeansgui(Workspace& workspace) {
    return workspace.open<KMeansWindow>();
}

}  // namespace brevak::ecos
