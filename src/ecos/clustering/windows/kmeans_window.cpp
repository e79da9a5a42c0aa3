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

    void readParameters() override { k_ = wholeNumberIn(ui_.edit_k); }

    void cluster(const arma::mat& data) override { result_ = kmc1(data, k_, workspace().random, progress()); }

    Ui::kmeansgui ui_;
    arma::uword k_ = 1;  ///< as typed for the present run
    std::optional<Clusters> result_;
};

}  // namespace

Window& kmeansgui(Workspace& workspace) {
    return workspace.open<KMeansWindow>();
}

}  // namespace brevak::ecos
