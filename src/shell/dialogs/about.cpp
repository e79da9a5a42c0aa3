#include "shell/dialogs/about.h"

#include "ui_about.h"

namespace brevak {

AboutWindow::AboutWindow() {
    Ui::about ui;
    ui.setupUi(this);
    ui.axes1->load("logo4.jpg");
    ui.axes2->load("ostra_logo.jpg");
    ui.txt1->setText("Brevak is a workbench for data modelling and knowledge discovery with evolving "
                     "connectionist systems, neural networks and statistics.\n\n"
                     "It is built on Qt, Armadillo, OpenBLAS, QCustomPlot, matio, zlib, fmt, fast_float and "
                     "Boost.Math, each under its own licence. QCustomPlot is under the GNU General Public "
                     "License, version 3.");
    setFixedWidth(width());  // any wider would crop the logo
}

}  // namespace brevak
