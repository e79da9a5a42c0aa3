#include "platform/ui/colour_controls.h"

#include <QColorDialog>

#include "platform/plot/brushes.h"

namespace brevak {

std::optional<Colour> uisetcolor(Window& owner) {
    QColorDialog picker(&owner);
    picker.setOption(QColorDialog::DontUseNativeDialog);
    picker.setWindowModality(Qt::WindowModal);
    if (owner.waitFor(picker) != QDialog::Accepted) return std::nullopt;
    const QColor picked = picker.selectedColor();
    return Colour{picked.redF(), picked.greenF(), picked.blueF()};
}

void showColour(QWidget* swatch, std::optional<Colour> colour) {
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window,
                     colour ? toQColor(*colour) : swatch->window()->palette().color(QPalette::Window));
    swatch->setPalette(palette);
    swatch->setAutoFillBackground(true);
}

}  // namespace brevak
