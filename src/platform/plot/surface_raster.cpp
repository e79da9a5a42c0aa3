#include "platform/plot/surface_raster.h"

#include <algorithm>
#include <array>
#include <functional>

namespace brevak {
namespace {

struct Vertex {
    float x, y, nearness;
    float height;  ///< in the box; NaN for a vertex that is not drawn
};

Vertex between(const Vertex& a, const Vertex& b, float x) {
    const float t = (x - a.x) / (b.x - a.x);
    return {x, a.y + t * (b.y - a.y), a.nearness + t * (b.nearness - a.nearness),
            a.height + t * (b.height - a.height)};
}

/// A depth buffer that is filled column by column, as the faces of rough data are tall and narrow.
class Raster {
public:
    explicit Raster(QSize size)
        : size_(size), pixels_(static_cast<std::size_t>(size.width()) * size.height()) {}

    void fillTriangle(Vertex a, Vertex b, Vertex c) {
        if (std::isnan(a.height + b.height + c.height)) return;
        if (b.x < a.x) std::swap(a, b);
        if (c.x < b.x) std::swap(b, c);
        if (b.x < a.x) std::swap(a, b);
        for (int column = firstPixelFrom(a.x); column < std::min(firstPixelFrom(c.x), size_.width());
             ++column) {
            const auto x = static_cast<float>(column);
            fillColumn(column, between(a, c, x), x < b.x ? between(a, b, x) : between(b, c, x));
        }
    }

    QImage image(const std::function<QRgb(float height)>& colourOf) const {
        QImage image(size_, QImage::Format_ARGB32);
        for (int y = 0; y < size_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size_.width(); ++x) line[x] = colourOf(pixels_[indexOf(x, y)].height);
        }
        return image;
    }

private:
    struct Pixel {
        float nearness = -std::numeric_limits<float>::infinity();
        float height = std::numeric_limits<float>::quiet_NaN();
    };

    static int firstPixelFrom(float place) {
        const int below = static_cast<int>(std::max(place, 0.F));
        return static_cast<float>(below) < place ? below + 1 : below;
    }

    std::size_t indexOf(int x, int y) const { return static_cast<std::size_t>(x) * size_.height() + y; }

    void fillColumn(int column, Vertex top, Vertex bottom) {
        if (bottom.y < top.y) std::swap(top, bottom);
        const float perPixel = 1 / (bottom.y - top.y);
        const int end = std::min(firstPixelFrom(bottom.y), size_.height());
        for (int row = firstPixelFrom(top.y); row < end; ++row) {
            const float t = (static_cast<float>(row) - top.y) * perPixel;
            const float nearness = top.nearness + t * (bottom.nearness - top.nearness);
            Pixel& pixel = pixels_[indexOf(column, row)];
            if (nearness > pixel.nearness) pixel = {nearness, top.height + t * (bottom.height - top.height)};
        }
    }

    QSize size_;
    std::vector<Pixel> pixels_;
};

bool drawn(const Vertex& vertex) {
    return !std::isnan(vertex.height);
}

/// A quad of corners in turn around it is two triangles; with one corner not drawn, the other three still
/// make one, so a missing value takes out no more than the faces that need it.
void fillQuad(Raster& raster, const std::array<Vertex, 4>& corners) {
    const auto missing = std::ranges::find_if_not(corners, drawn);
    if (missing == corners.end()) {
        raster.fillTriangle(corners[0], corners[1], corners[2]);
        raster.fillTriangle(corners[0], corners[3], corners[2]);
        return;
    }
    if (std::count_if(missing + 1, corners.end(), std::not_fn(drawn)) > 0) return;
    const auto skipped = static_cast<std::size_t>(missing - corners.begin());
    raster.fillTriangle(corners[(skipped + 1) % 4], corners[(skipped + 2) % 4], corners[(skipped + 3) % 4]);
}

}  // namespace

QImage rasterise(const Surface& surface, const Projection& projection, const QRect& area,
                 const Palette& palette) {
    const auto vertexAt = [&](arma::uword row, arma::uword column) -> Vertex {
        const auto point = projection.inBox(coordinate(surface.x, column), coordinate(surface.y, row),
                                            surface.z.at(row, column));
        if (!point) return {.height = std::numeric_limits<float>::quiet_NaN()};
        const QPointF pixel = projection.pixel(*point) - area.topLeft();
        return {static_cast<float>(pixel.x()), static_cast<float>(pixel.y()),
                static_cast<float>(projection.nearness(*point)), static_cast<float>((*point)[2])};
    };

    Raster raster(area.size());
    std::vector<Vertex> previous(surface.z.n_rows);
    std::vector<Vertex> current(surface.z.n_rows);
    for (arma::uword column = 0; column < surface.z.n_cols; ++column) {
        for (arma::uword row = 0; row < surface.z.n_rows; ++row) {
            current[row] = vertexAt(row, column);
            if (row > 0 && column > 0)
                fillQuad(raster, {previous[row - 1], previous[row], current[row], current[row - 1]});
        }
        std::swap(previous, current);
    }
    const Range heights = projection.range(2);
    return raster.image(
        [&](float height) { return palette(heights.lower + (height + 0.5) * heights.size()); });
}

}  // namespace brevak
