#pragma once

#include "shell/frame/network_window.h"

// The two families of network windows: what each keeps of a run, how it scores it and which views it offers.

namespace brevak {

/// Shows the RMSE and the NDEI. Its views are the outputs against the targets, and the errors.
class PredictionResults : public NetworkWindow {
protected:
    using NetworkWindow::NetworkWindow;

    /// What the error view draws.
    virtual arma::vec errorsOf(NetworkMode, const arma::vec& targets, const arma::vec& outputs) const {
        return outputs - targets;
    }

    void showResults(NetworkMode mode, const arma::vec& targets, const arma::vec& outputs) override;
    void showRecall() override;
    std::optional<Plot> view(int item) override;

private:
    void forgetTargets() override { output_.reset(); }

    arma::vec output_;  ///< the targets of the last training or test
    arma::vec error_;   ///< its errors, which outlast a reset
};

/// Shows the accuracy. Its views are the confusion grid, and the share of each class that was recognised.
class ClassificationResults : public NetworkWindow {
protected:
    using NetworkWindow::NetworkWindow;

    /// The number of classes that a run of the present model is drawn with. A test fails if one of its
    /// `labels` is larger; a recall has none.
    virtual arma::uword noclass(const arma::vec& labels) const = 0;

    void showResults(NetworkMode mode, const arma::vec& targets, const arma::vec& outputs) override;
    void showRecall() override;
    std::optional<Plot> view(int item) override;

    /// Of the last training or test, as confmat gives them.
    const arma::mat& confusionCounts() const { return counts_; }

private:
    void forgetTargets() override { counts_ = noCounts(); }
    static arma::mat noCounts();

    arma::mat counts_ = noCounts();
};

}  // namespace brevak
