#include "platform/ui/window_progress.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/window.h"

namespace brevak {
namespace {

using namespace std::chrono_literals;
constexpr auto pulseInterval = 50ms;
constexpr auto barDelay = 400ms;

}  // namespace

void WindowProgress::restart() {
    nextPulse_ = Clock::now() + pulseInterval;
}

void WindowProgress::pulse() {
    if (const Clock::time_point now = Clock::now(); now >= nextPulse_) {
        if (openBars_ > 0 && now >= showBarAt_ && !window_.dismissed() && !stopAsked_) showBar();
        QCoreApplication::processEvents();
        restart();
    }
    if (window_.dismissed()) throw Cancelled{};
    if (stopAsked_) throw Stopped{};
}

void WindowProgress::open(std::string_view message) {
    if (openBars_++ > 0) return;
    message_ = QString::fromUtf8(message);
    fraction_ = 0;
    showBarAt_ = Clock::now() + barDelay;
}

void WindowProgress::move(double fraction, std::string_view message) {
    if (openBars_ != 1) return;
    if (fraction >= 0)
        fraction_ = std::clamp(fraction, fraction_, 1.0);  // a bar that went back would mislead
    if (!message.empty()) message_ = QString::fromUtf8(message);
}

void WindowProgress::close() noexcept {
    if (--openBars_ > 0) return;
    delete std::exchange(dialog_, nullptr);
    // A run that ended before it noticed the closing has finished, so nothing is left to stop.
    stopAsked_ = false;
}

void WindowProgress::showBar() {
    if (!dialog_) {
        dialog_ = new QDialog(&window_);
        dialog_->setObjectName("waitbar");
        dialog_->setWindowTitle("Progress");
        dialog_->setAttribute(Qt::WA_ShowWithoutActivating);
        dialog_->setMinimumWidth(360);
        label_ = new QLabel(message_);
        bar_ = new QProgressBar;
        auto* layout = new QVBoxLayout(dialog_);
        layout->addWidget(label_);
        layout->addWidget(bar_);
        // Closing it, by its close box or Escape, stops the run; the window's own dismissal stops it anyway.
        QObject::connect(dialog_, &QDialog::rejected, [this] { stopAsked_ = true; });
        dialog_->show();
    }
    label_->setText(message_);
    bar_->setValue(static_cast<int>(100 * fraction_));
}

}  // namespace brevak
