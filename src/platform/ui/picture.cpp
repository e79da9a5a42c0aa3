#include "platform/ui/picture.h"

#include <QPainter>

#include "platform/ui/controls.h"
#include "platform/ui/launcher.h"

namespace brevak {

void Picture::load(const std::filesystem::path& resourceName) {
    if (!picture_.load(toText(resourcePath(resourceName)))) {
        throw std::runtime_error("The picture " + resourceName.string() + " cannot be read.");
    }
    update();
}

void Picture::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPixmap scaled = picture_.scaled(size() * devicePixelRatio(), Qt::KeepAspectRatioByExpanding,
                                     Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio());
    QRectF place({}, scaled.deviceIndependentSize());
    place.moveCenter(QRectF(rect()).center());
    QPainter(this).drawPixmap(place.topLeft(), scaled);
}

}  // namespace brevak
