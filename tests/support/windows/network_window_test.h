#pragma once

#include <array>
#include <vector>

#include "support/windows/window_test.h"

namespace brevak::test {

/// One of the windows on NetworkWindow, as its user sees it.
struct NetworkCase {
    std::string name;  ///< the model's variable is this and "net", unless `variable` says otherwise
    Window& (*open)(Workspace&);
    std::string title;
    std::string axes;
    bool classifier;                      ///< is tried on iris; a predictor on the Mackey-Glass series
    std::array<std::string, 3> finished;  ///< the status after a training, a test and a recall
    std::string saveOutput = "mSavePOutput";
    std::string exportMethod;  ///< "MLP" and so on; empty when there is no export
    std::string helpPage;      ///< if not `name`.htm
    std::string variable;
    bool modelOutlivesWindow = true;
    /// Changes to a saved model (see misfitsOf) that give a sound model for data of other sizes.
    std::vector<std::string> otherSoundModels;
};

/// What holds for every network window. A module runs it over its own:
///
///     INSTANTIATE_TEST_SUITE_P(Networks, NetworkWindowTest, testing::Values(NetworkCase{...}),
///     networkCaseName);
class NetworkWindowTest : public WindowTest, public testing::WithParamInterface<NetworkCase> {
protected:
    NetworkWindowTest();

    Driver openWindow();
    void start(const std::string& mode, const std::string& dataset);
    /// The text of the first score box.
    std::string score() const;
    /// Whether a test on the training data goes through without a message.
    bool hasModel();
    arma::mat savedOutputs();

    arma::mat data;
    Driver window;
};

std::string networkCaseName(const testing::TestParamInfo<NetworkCase>& info);

}  // namespace brevak::test
