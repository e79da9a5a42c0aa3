#include "platform/plot/axes.h"

#include <QSignalSpy>
#include <QTest>

#include "platform/plot/brushes.h"
#include "platform/plot/limits.h"
#include "platform/plot/projection.h"
#include "platform/plot/solid_scene.h"
#include "platform/plot/ticker.h"
#include "support/fixtures.h"
#include "support/windows/driver.h"

namespace brevak {
namespace {

/// A plot of every kind over a matrix of at least three columns.
std::map<std::string, Plot> gallery(const arma::mat& data) {
    const arma::vec a = data.col(0);
    const arma::vec b = data.col(1);
    const arma::mat few = data.head_rows(std::min<arma::uword>(data.n_rows, 6));
    std::map<std::string, Plot> plots;
    plots["lines"] = {
        .title = "Lines",
        .x = {.label = "Sample", .grid = true},
        .y = {.label = "Value", .grid = true},
        .items = {Markers{.y = a, .colour = colours::red, .symbol = Symbol::Point, .name = "Desired Output"},
                  Line{.y = b, .name = "Actual Output"},
                  Line{.y = data.col(2), .colour = seriesColour(2), .style = LineStyle::Dashed, .width = 3}}};
    plots["bars"] = {.items = {Bars{.heights = few.head_cols(2), .names = {"First", "Second"}},
                               ErrorBars{.y = few.col(0), .error = few.col(2), .colour = colours::black},
                               Polygon{.y = few.col(2), .fill = colours::yellow}}};
    plots["cells"] = {.x = {.label = "Column", .opposite = true},
                      .y = {.ticks = Ticks::numbered(few.n_rows), .reversed = true},
                      .items = {Cells{.values = few, .outlined = true},
                                Texts{.x = few.col(2), .y = few.col(1), .centred = true}},
                      .colourMap = blueWhiteRedMap(),
                      .colourBar = Axis{},
                      .equalScales = true};
    const Plot solid{.x = {.label = "Variable 1", .grid = true},
                     .y = {.label = "Variable 2", .grid = true},
                     .z = {.label = "Variable 3", .grid = true},
                     .view = View{}};
    (plots["scatter3"] = solid).add(Markers{.x = a, .y = b, .z = data.col(2), .filled = true});
    (plots["surface"] = solid).add(Surface{.z = data});
    plots["surface"].colourBar = Axis{};
    return plots;
}

int colouredPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) count += image.pixelColor(x, y).saturation() > 120;
    }
    return count;
}

class Plots : public testing::Test {
protected:
    Plots() {
        axes.resize(560, 400);
        axes.show();
    }
    Axes axes;
};

TEST_F(Plots, EveryKindIsPainted) {
    for (auto& [name, plot] : gallery(test::example("iris.txt"))) {
        axes.draw(plot);
        EXPECT_GT(colouredPixels(axes.image()), 200) << name;
        test::Driver(axes).screenshot("plot_" + name);
    }
    axes.clear();
    EXPECT_LT(colouredPixels(axes.image()), 5);
}

TEST_F(Plots, AnyDataCanBePainted) {
    const double inf = arma::datum::inf;
    for (const arma::mat& data :
         {arma::mat(0, 3), arma::mat(1, 3), arma::mat(4, 3, arma::fill::value(arma::datum::nan)),
          arma::mat{{1e308, -inf, 1e-320}, {-1e308, 1, 0}, {inf, 1 + 1e-15, 0}}}) {
        for (auto& [name, plot] : gallery(data)) {
            axes.draw(plot);
            EXPECT_FALSE(axes.image().isNull()) << name;
        }
    }
}

TEST_F(Plots, MissingCellsShowTheirOwnColourOrTheBackground) {
    const double nan = arma::datum::nan;
    const Cells cells{.values = arma::mat{{nan, 0}}};
    axes.draw({.items = {cells}, .colourMap = blueWhiteRedMap(), .colourLimits = Range{-1, 1}});
    const QPoint left(axes.width() / 3, axes.height() / 2);
    const QPoint right(2 * axes.width() / 3, axes.height() / 2);
    const QColor background = axes.image().pixelColor(left);
    EXPECT_EQ(axes.image().pixelColor(right), Qt::white);  // the zero of the map

    Cells marked = cells;
    marked.missing = colours::grey;
    axes.draw({.items = {marked}, .colourMap = blueWhiteRedMap(), .colourLimits = Range{-1, 1}});
    EXPECT_EQ(axes.image().pixelColor(left), QColor(toQColor(colours::grey).rgb()));
    EXPECT_NE(axes.image().pixelColor(left), background);
}

TEST_F(Plots, ASurfaceLosesOnlyTheFacesOfAMissingCorner) {
    const auto painted = [&](const arma::mat& z) {
        axes.draw({.items = {Surface{.z = z}}, .view = View{}, .colourLimits = Range{0, 4}});
        return colouredPixels(axes.image());
    };
    const arma::mat quad{{1, 2}, {3, 4}};
    const int whole = painted(quad);
    ASSERT_GT(whole, 200);
    for (arma::uword corner = 0; corner < 4; ++corner) {
        arma::mat z = quad;
        z(corner) = arma::datum::nan;
        const int left = painted(z);
        EXPECT_GT(left, whole / 4) << "corner " << corner;  // the triangle of the other three
        EXPECT_LT(left, whole * 3 / 4) << "corner " << corner;
    }
    EXPECT_LT(painted({{1, arma::datum::nan}, {arma::datum::nan, 4}}), 5);
}

TEST_F(Plots, LabelsStayInTheFrameAndDenseOnesCanBeThinned) {
    const auto redPixels = [&](const Texts& texts) {
        axes.draw(
            {.x = {.limits = Range{1, 200}},
             .y = {.limits = Range{0, 1}},
             .items = {Line{.y = arma::vec(200, arma::fill::value(0.5)), .colour = colours::black}, texts}});
        const QImage image = axes.image();
        // The red ink, which does not depend on how the text falls on the pixels.
        double ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.red() > pixel.green() + 10) ink += (pixel.red() - pixel.green()) / 255.0;
            }
        }
        return ink;
    };
    const auto label = [](double x, double y) {
        return Texts{.x = {x}, .y = {y}, .texts = {"150"}, .colour = colours::red, .fontSize = 12};
    };
    const double inside = redPixels(label(100, 0.5));
    ASSERT_GT(inside, 20);
    for (const auto& [x, y] : {std::pair{200.0, 0.5}, {200.0, 1.0}, {1.0, 1.0}}) {
        EXPECT_NEAR(redPixels(label(x, y)), inside, inside * 0.1) << x << ", " << y;
    }

    Texts dense{.x = arma::regspace(1, 200),
                .y = arma::vec(200, arma::fill::value(0.5)),
                .colour = colours::red,
                .fontSize = 12};
    const double crowded = redPixels(dense);
    dense.thinned = true;
    EXPECT_LT(redPixels(dense), crowded * 2 / 3);
    dense.x = arma::regspace(1, 20, 200);
    dense.y.resize(dense.x.n_elem);
    const double sparse = redPixels(dense);
    dense.thinned = false;
    EXPECT_DOUBLE_EQ(redPixels(dense), sparse);
}

TEST_F(Plots, ADragZoomsAndOnlyAClickInsideCounts) {
    axes.draw({.items = {Line{.y = {1, 3, 2}}}, .zoom = true});
    const QImage whole = axes.image();
    const QSignalSpy clicks(&axes, &Axes::clickedInside);
    QWidget* chart = axes.childAt(9, 9);

    QTest::mouseClick(chart, Qt::LeftButton, {}, {2, 2});
    QTest::mousePress(chart, Qt::LeftButton, {}, {200, 50});
    QTest::mouseMove(chart, {300, 150});
    QTest::mouseRelease(chart, Qt::LeftButton, {}, {300, 150});
    test::settle();
    EXPECT_NE(axes.image(), whole);
    EXPECT_EQ(clicks.count(), 0);

    QTest::mouseClick(chart, Qt::RightButton);
    QTest::mouseClick(chart, Qt::LeftButton);
    EXPECT_EQ(axes.image(), whole);
    EXPECT_EQ(clicks.count(), 1);
}

// Many markers go onto the plot as one layer, which must show what they show drawn one by one, whatever the
// symbol, wherever they crowd or stand alone, and on a screen of two device pixels to a pixel.
TEST(PlotGeometry, ManyMarkersShowWhatTheyShowOneByOne) {
    std::vector<QPoint> centres;
    for (int i = 0; i < 4000; ++i) centres.emplace_back(20 + (i * 37) % 90, 30 + (i * 53) % 70);  // crowded
    for (int i = 0; i < 60; ++i) centres.emplace_back(150 + i * 2, 40 + (i * i) % 60);  // each on its own
    centres.emplace_back(0, 0);  // and half outside the image
    for (const double ratio : {1.0, 2.0}) {
        for (const auto& [symbol, filled] : {std::pair{Symbol::Point, true},
                                             {Symbol::Circle, false},
                                             {Symbol::Star, false},
                                             {Symbol::Square, true}}) {
            QImage byOne(QSize(300, 160) * ratio, QImage::Format_ARGB32_Premultiplied);
            byOne.setDevicePixelRatio(ratio);
            byOne.fill(QColor(0xf4f6f8));
            QImage asLayer = byOne;
            QPainter one(&byOne);
            QPainter layered(&asLayer);
            const Stamp stamp(one, symbol, colours::red, 8, filled);
            for (const QPoint centre : centres) stamp.paint(one, centre);
            stamp.paintAll(layered, centres);
            one.end();
            layered.end();
            int most = 0;
            for (int y = 0; y < byOne.height(); ++y) {
                for (int x = 0; x < byOne.width(); ++x) {
                    const QRgb a = byOne.pixel(x, y);
                    const QRgb b = asLayer.pixel(x, y);
                    const int apart = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                std::abs(qBlue(a) - qBlue(b))});
                    most = std::max(most, apart);
                }
            }
            // Each blend one by one rounds to 8 bits, so where stamps overlap it drifts a few units.
            EXPECT_LE(most, 4) << static_cast<int>(symbol) << " at " << ratio;
        }
    }
}

TEST(PlotValues, MoveTheirItemsAsTheyGrowAndNeverCopyTheirNumbers) {
    Plot plot;
    plot.add(Markers{.x = arma::vec(1000, arma::fill::ones), .y = arma::vec(1000, arma::fill::zeros)});
    const double* numbers = plot.get<Markers>().x.memptr();
    for (int i = 0; i < 100; ++i) plot.add(Line{.x = arma::vec{0, 1}, .y = arma::vec{1, 0}});
    EXPECT_EQ(plot.get<Markers>().x.memptr(), numbers);
    EXPECT_EQ(plot.items.size(), 101U);
    EXPECT_EQ(plot.get<Line>(99).y(1), 0);
}

TEST(PlotGeometry, TickLabelsOfTheBoxNeverCoverEachOther) {
    const QFont font;
    const QFontMetrics metrics(font);
    const Plot box{.x = {.grid = true}, .y = {.grid = true}, .z = {.grid = true}, .view = View{}};
    Plot surface = box;
    surface.y.ticks = Ticks::numbered(5);
    surface.add(Surface{.z = arma::reshape(arma::regspace(1, 25), 5, 5)});
    for (const auto& [name, plot] : {std::pair{"empty box", box}, {"surface", surface}}) {
        for (const View view : {View{}, View{30, 30}, View{-120, 20}, View{150, 60}, View{-37.5, 5}}) {
            Plot turned = plot;
            turned.view = view;
            for (const QRect area : {QRect(0, 0, 420, 320), QRect(0, 0, 900, 600)}) {
                const std::vector<SolidTickLabel> labels =
                    solidTickLabels(area, turned, limitsOf(turned), metrics);
                EXPECT_GE(labels.size(), 5U) << name;
                // Side by side, a space apart at least, as otherwise "1" and "1" read as "11".
                const double space = QFontMetricsF(font).horizontalAdvance(' ');
                for (std::size_t i = 0; i < labels.size(); ++i) {
                    for (std::size_t j = i + 1; j < labels.size(); ++j) {
                        EXPECT_FALSE(labels[i].ink.adjusted(-space, 0, space, 0).intersects(labels[j].ink))
                            << name << " at " << view.azimuth << "/" << view.elevation << ": "
                            << labels[i].text.toStdString() << " and " << labels[j].text.toStdString();
                    }
                }
            }
        }
    }
}

TEST(PlotGeometry, GivenTicksAreThinnedUntilNoTwoLabelsTouch) {
    const QFontMetrics metrics{QFont()};
    Axis axis{.ticks = Ticks::numbered(40, -0.5)};  // the middle of 40 cells, from 1 to 41
    const Range range{1, 41};
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        const LabelledTicks all = ticksFor(axis, range, true, 4000, orientation, metrics);
        EXPECT_EQ(all.positions.size(), 40) << orientation;
        EXPECT_EQ(all.positions.back(), 40.5);
        for (const double length : {150.0, 300.0, 500.0}) {
            const LabelledTicks shown = ticksFor(axis, range, true, length, orientation, metrics);
            ASSERT_GE(shown.positions.size(), 2) << length;
            EXPECT_LT(shown.positions.size(), 40) << length;
            EXPECT_EQ(shown.positions.front(), 1.5);
            for (qsizetype i = 1; i < shown.positions.size(); ++i) {
                const double apart = (shown.positions[i] - shown.positions[i - 1]) * length / range.size();
                const double extent = orientation == Qt::Horizontal
                                          ? std::max(metrics.horizontalAdvance(shown.labels[i]),
                                                     metrics.horizontalAdvance(shown.labels[i - 1]))
                                          : metrics.height();
                EXPECT_GT(apart, extent)
                    << orientation << " " << length << " at " << shown.labels[i].toStdString();
            }
        }
    }
}

TEST(PlotGeometry, LimitsAndViews) {
    EXPECT_EQ(widenedRange({0, arma::datum::nan, 20}), (Range{-1, 21}));
    EXPECT_EQ(limitsOf({.y = {.limits = Range{5, 5}}, .items = {Line{.y = {5, 5}}}}).y, (Range{4, 6}));
    EXPECT_EQ(classColour(2, 3), colours::blue);
    using namespace colours;
    const std::vector<std::pair<std::vector<double>, std::vector<Colour>>> labelled{
        {{1, 2, 3}, {green, blue, red}},  {{0, 1}, {red, cyan}},
        {{1, 3}, {green, red}},           {{2, 3}, {red, cyan}},
        {{-1, 0, 1}, {blue, red, green}}, {{5, arma::datum::nan}, {red, standard}}};
    for (const auto& [labels, expected] : labelled) {
        const LabelColours colourOf(labels);
        for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(colourOf(labels[i]), expected[i]) << i;
    }
    const std::vector<std::pair<arma::mat, Range>> spans{{{1e-300, 4e-300}, {1e-300, 4e-300}},
                                                         {{-1e-250, 1e-250}, {-1e-250, 1e-250}},
                                                         {{3e-300, 3e-300}, {-1, 1}},
                                                         {{0, 1e-305}, {-1, 1}},
                                                         {{1, 1 + 1e-15}, {0, 2 + 1e-15}}};
    for (const auto& [z, range] : spans) {
        const Limits limits = limitsOf({.items = {Surface{.z = z}}});
        EXPECT_EQ(limits.z, range) << z;
        EXPECT_EQ(limits.colour, range) << z;
    }

    const Projection view({0, 0, 600, 600}, {}, {});
    const QPointF centre = view.pixel({});
    EXPECT_GT(view.pixel({0.5, 0, 0}).x(), centre.x());  // x runs right and away, y left and away
    EXPECT_LT(view.pixel({0, 0.5, 0}).x(), centre.x());
    EXPECT_LT(view.nearness({0.5, 0.5, 0}), 0);
    EXPECT_TRUE(view.covers(centre));
    EXPECT_FALSE(view.covers({70, 15}));
}

}  // namespace
}  // namespace brevak
