#include "shell/editor/pager.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "platform/text/numbers.h"
#include "platform/ui/controls.h"

namespace brevak {
namespace {

constexpr int pageControlWidth = 70;

struct Dimension {
    arma::uword maxunits;  ///< the most that are shown at once
    QBoxLayout::Direction direction;
    const char* back;
    const char* forward;
    const char* boxTag;
    const char* boxTip;
    const char* sliderTag;
};

constexpr Dimension columns{10,      QBoxLayout::LeftToRight, "Left",        "Right",
                            "rlbox", "First column shown",    "arraysliderx"};
constexpr Dimension rows{20,      QBoxLayout::TopToBottom, "Up",          "Down",
                         "udbox", "First row shown",       "arrayslidery"};

const Dimension& dimensionAlong(Qt::Orientation orientation) {
    return orientation == Qt::Horizontal ? columns : rows;
}

}  // namespace

Pager::Pager(Window& window, Qt::Orientation orientation, arma::uword total, std::function<void()> moved)
    : shown_(std::min(total, dimensionAlong(orientation).maxunits)),
      lastFirst_(total - shown_),
      moved_(std::move(moved)),
      pageControls_(new QBoxLayout(dimensionAlong(orientation).direction)),
      box_(new QLineEdit("1")) {
    const Dimension& dimension = dimensionAlong(orientation);
    box_->setObjectName(dimension.boxTag);
    box_->setToolTip(dimension.boxTip);
    box_->setAlignment(Qt::AlignCenter);
    box_->setFixedWidth(pageControlWidth);
    window.on(box_, [this] {
        const std::vector<double> numbers = str2num(box_->text().toStdString());
        setfig(numbers.empty() ? arma::datum::nan : numbers.front());
    });

    pageControls_->addStretch();
    addButton(window, dimension.back, -1);
    pageControls_->addWidget(box_);
    addButton(window, dimension.forward, 1);
    pageControls_->addStretch();
    if (lastFirst_ > 0) addSlider(window, orientation, dimension.sliderTag);
}

void Pager::addButton(Window& window, const QString& caption, int step) {
    auto* button = new QPushButton(caption);
    button->setObjectName(caption);
    button->setFixedWidth(pageControlWidth);
    button->setAutoRepeat(true);
    pageControls_->addWidget(button);
    window.on(button, [this, step] {
        const bool possible = step < 0 ? first_ > 0 : first_ < lastFirst_;
        if (possible) setfig(static_cast<double>(first_ + 1) + step);
    });
}

void Pager::addSlider(Window& window, Qt::Orientation orientation, const QString& tag) {
    const auto range = static_cast<int>(lastFirst_);
    slider_ = new QScrollBar(orientation);
    slider_->setObjectName(tag);
    slider_->setRange(1, range + 1);
    slider_->setPageStep(std::max(1, range / 10));
    window.on(slider_, [this] { setfig(slider_->sliderPosition()); });
}

void Pager::setfig(double number) {
    const double wanted = std::round(number) - 1;
    first_ = wanted <= static_cast<double>(lastFirst_) ? static_cast<arma::uword>(std::max(wanted, 0.0))
                                                       : lastFirst_;
    box_->setText(toText(first_ + 1));
    moved_();
}

}  // namespace brevak
