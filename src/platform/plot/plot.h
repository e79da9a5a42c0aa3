#pragma once

#include <algorithm>
#include <armadillo>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/plot/colours.h"

// A plot as plain data. In every item an empty `x` means 1, 2, 3, ...; `z` counts only in a 3-D view; a value
// that is not finite is left out, which breaks a line; and a `name` puts the item into the legend. Sizes are
// in pixels.

namespace brevak {

struct Range {
    double lower = 0;
    double upper = 1;

    double size() const { return upper - lower; }
    bool operator==(const Range&) const = default;
};

/// From the smallest to the largest finite value, widened at each end by `margin` times that span. Nothing,
/// so automatic limits, when there is no span.
std::optional<Range> widenedRange(const arma::mat& values, double margin = 0.05);

enum class LineStyle { Solid, Dashed, Dotted, DashDot, None };
enum class Symbol { None, Point, Circle, Cross, Plus, Star, Square, Diamond, Triangle, Pentagram };

constexpr double pixelsPerPoint = 96.0 / 72;
constexpr double markerEdgeWidth = 1.3;

/// The size of a marker that covers `area` square points.
double markerSizeForArea(double area);

struct Line {
    arma::vec x, y, z;
    Colour colour = colours::standard;
    LineStyle style = LineStyle::Solid;
    double width = 1.5;
    Symbol symbol = Symbol::None;
    double symbolSize = 7;
    std::string name;
    bool visible = true;
};

struct Markers {
    arma::vec x, y, z;
    Colour colour = colours::standard;
    Symbol symbol = Symbol::Circle;
    double size = 7;
    bool filled = false;
    std::string name;
    double edgeWidth = markerEdgeWidth;
};

struct Bars {
    arma::vec x;
    arma::mat heights;               ///< a row per position; several columns stand side by side
    double width = 0.8;              ///< of a position's bars together, in units of x
    std::vector<Colour> colours;     ///< per column; the series colours if empty
    bool horizontal = false;         ///< then `x` runs along the y axis
    std::vector<std::string> names;  ///< per column
};

/// Whiskers from y - error to y + error.
struct ErrorBars {
    arma::vec x, y, error;
    Colour colour = colours::standard;
};

struct Polygon {
    arma::vec x, y;
    Colour fill = colours::standard;
    Colour edge = colours::black;
    LineStyle edgeStyle = LineStyle::Solid;
};

/// A text at each point: centred on it, or beside it like a label, on whichever side keeps it in the frame.
struct Texts {
    arma::vec x, y, z;
    std::vector<std::string> texts;  ///< if empty, each point's number from 1
    Colour colour = colours::black;
    double fontSize = 8;  ///< points
    bool bold = false;
    bool italic = false;
    bool centred = false;
    bool visible = true;
    bool thinned = false;  ///< a text that would cover one drawn before it is left out, as on dense data
};

/// A grid of cells coloured by the plot's colour map. Cell (r, c), from 1, is centred on x = c, y = r unless
/// the grid's outer edges are given.
struct Cells {
    arma::mat values;
    std::optional<Range> x, y;
    bool outlined = false;          ///< while the cells are large enough for it
    std::optional<Colour> missing;  ///< of the cells that hold NaN, which show the background if absent

    Range xEdges() const { return x.value_or(Range{0.5, static_cast<double>(values.n_cols) + 0.5}); }
    Range yEdges() const { return y.value_or(Range{0.5, static_cast<double>(values.n_rows) + 0.5}); }
};

/// For a 3-D view: the height z(r, c) over x(c), y(r), coloured by height. An empty `y` counts from 1 too.
struct Surface {
    arma::vec x, y;
    arma::mat z;
};

using PlotItem = std::variant<Line, Markers, Bars, ErrorBars, Polygon, Texts, Cells, Surface>;

struct Ticks {
    std::vector<double> positions;    ///< ascending; thinned out when their labels would overlap
    std::vector<std::string> labels;  ///< if empty, the positions

    /// At 1 to `count`, less `offset`, labelled 1 to `count`.
    static Ticks numbered(std::size_t count, double offset = 0);
};

struct Axis {
    std::string label;
    std::optional<Range> limits;  ///< automatic if absent or without span
    std::optional<Ticks> ticks;   ///< automatic if absent; Ticks{} for none
    bool grid = false;
    bool reversed = false;
    bool opposite = false;  ///< x at the top, y on the right
};

/// An orthographic view, in degrees.
struct View {
    double azimuth = -37.5;
    double elevation = 30;
    bool operator==(const View&) const = default;
};

struct Plot {
    std::string title;
    Axis x, y, z;
    std::vector<PlotItem> items;  ///< the first is drawn first
    std::optional<View> view;     ///< makes the plot three-dimensional
    ColourMap colourMap = rainbowMap();
    std::optional<Range> colourLimits;  ///< the values at the ends of the map; automatic if absent
    std::optional<Axis> colourBar;      ///< shown if present, with this label and these ticks
    bool colourBarBelow = false;        ///< else on the right
    bool dottedGrid = false;
    bool equalScales = false;  ///< square cells, round circles
    bool zoom = false;         ///< a drag zooms in, a right click out again

    bool empty() const { return items.empty(); }

    /// The reference lasts until the next item is added.
    template <class Item>
    Item& add(Item item) {
        if (items.size() == items.capacity()) {
            // An Armadillo matrix may throw as it moves, so a vector that grows would copy every item, and a
            // plot of a million points would hold them twice; the items own their numbers, and move here.
            std::vector<PlotItem> grown;
            grown.reserve(std::max<std::size_t>(8, 2 * items.size()));
            for (PlotItem& held : items) grown.push_back(std::move(held));
            items = std::move(grown);
        }
        return std::get<Item>(items.emplace_back(std::move(item)));
    }

    /// The item of this kind at `index` among its kind, and their number.
    template <class Item>
    const Item& get(std::size_t index = 0) const {
        for (const PlotItem& item : items) {
            if (std::holds_alternative<Item>(item) && index-- == 0) return std::get<Item>(item);
        }
        throw std::out_of_range("The plot has no such item.");
    }
    template <class Item>
    Item& get(std::size_t index = 0) {
        return const_cast<Item&>(std::as_const(*this).get<Item>(index));
    }
    template <class Item>
    std::size_t count() const {
        return std::ranges::count_if(items,
                                     [](const PlotItem& item) { return std::holds_alternative<Item>(item); });
    }
};

}  // namespace brevak
