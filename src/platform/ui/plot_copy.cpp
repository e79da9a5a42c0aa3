#include "platform/ui/plot_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace brevak {

void enlarge(const Axes& source) {
    enlarge(source, source.plot());
}

Axes& enlarge(const Axes& source, Plot plot) {
    constexpr qsizetype programPrefix = std::string_view("Brevak -").size();
    return showPlotCopy(source.window()->windowTitle().mid(programPrefix), std::move(plot));
}

Axes& showPlotCopy(const QString& title, Plot plot, const QString& axesTag) {
    Axes& axes = showPlot(title, std::move(plot));
    axes.setObjectName(axesTag);
    QGuiApplication::clipboard()->setImage(axes.image());
    return axes;
}

Axes& showPlot(const QString& title, Plot plot) {
    constexpr QSize size(800, 600);
    auto* window = new Window;
    window->setObjectName("plotcopy");
    window->setWindowTitle(title);
    window->setCentralWidget(new QWidget);
    window->resize(size);

    auto* axes = new Axes;
    axes->setObjectName("axes");
    axes->draw(std::move(plot));
    (new QVBoxLayout(window->centralWidget()))->addWidget(axes);
    window->show();
    return *axes;
}

}  // namespace brevak
