#include "platform/ui/plot_copy.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace brevak {

void enlarge(const Axes& source) {
    enlarge(source, source.plot());
}

void enlarge(const Axes& source, Plot plot) {
    constexpr QSize size(800, 600);
    constexpr qsizetype programPrefix = std::string_view("Brevak -").size();

    auto* window = new Window;
    window->setObjectName("plotcopy");
    window->setWindowTitle(source.window()->windowTitle().mid(programPrefix));
    window->setCentralWidget(new QWidget);
    window->resize(size);

    auto* axes = new Axes;
    axes->setObjectName("axes");
    axes->draw(std::move(plot));
    (new QVBoxLayout(window->centralWidget()))->addWidget(axes);
    window->show();
    QGuiApplication::clipboard()->setImage(axes->image());
}

}  // namespace brevak
