#include "projection/windows/lda_window.h"

#include "ui_ldagui2.h"

namespace brevak::projection {

LdaWindow::LdaWindow(Workspace& workspace)
    : ProjectionWindow(workspace, {"LDA", "ldaaxes", "Eigen Vector", "doc/ldagui2.htm"}) {
    Ui::ldagui2().setupUi(this);
    connectSharedControls();
}

}  // namespace brevak::projection
