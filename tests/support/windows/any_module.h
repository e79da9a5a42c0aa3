#pragma once

#include <QDialog>

#include "shell/main_window/main_window.h"
#include "support/windows/driver.h"

namespace brevak::test {

/// Opens a module and works its window by the kinds of its controls, without knowing which it is.
class AnyModule : public Driver {
public:
    AnyModule(Workspace& workspace, const Module& module);

    Window& window() const { return static_cast<Window&>(Driver::window()); }
    bool hasDatasets() const;
    /// In every dataset list that is enabled.
    void selectDataset(int position) const;

    /// Does what must come before Start, such as stating a problem.
    void prepare() const;
    int modeCount() const;
    /// Presses the main button if it is enabled.
    void start(int mode) const;

    void chooseEveryView() const;
    /// Presses each enabled button, switch and menu item that neither starts a run nor forgets one.
    void pressEveryCommand() const;
    std::vector<std::string> editBoxes() const;
    /// The tags of the commands that load and save a model; empty if the window has none.
    std::pair<std::string, std::string> modelCommands() const;

private:
    std::string modePopup() const;
    bool usable(const std::string& tag) const;
};

/// A user who accepts what a dialog proposes, saves into `folder`, gives results new names, and loads
/// nothing.
std::function<void(QDialog&)> obliging(const std::filesystem::path& folder);

/// Ten inputs of three unit Gaussians that lie one apart, and their class.
arma::mat overlappingClasses(arma::uword samples);

}  // namespace brevak::test
