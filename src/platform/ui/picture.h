#pragma once

#include <QPixmap>
#include <QWidget>
#include <filesystem>

namespace brevak {

/// Shows one of the program's pictures, scaled to fill the widget without distortion.
class Picture : public QWidget {
public:
    using QWidget::QWidget;

    /// Throws when the picture cannot be read.
    void load(const std::filesystem::path& resourceName);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace brevak
