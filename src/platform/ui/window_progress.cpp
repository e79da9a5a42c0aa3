#include "platform/ui/window_progress.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <time.h>
#include <utility>

#include "platform/files/whole_file.h"
#include "platform/numeric/free_cores.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/ui/window.h"

namespace brevak {
namespace {

using namespace std::chrono_literals;
constexpr auto pulseInterval = 50ms;
constexpr auto barDelay = 400ms;
/// Bars that follow one another within this time share one progress window, which goes this long after the
/// last of them: some pulse intervals, so that a loaded machine's pause between them does not part them, and
/// no longer than a window may go without an answer.
constexpr auto barsApart = 200ms;
constexpr const char* endsOnceWritten = "The file is being written: the program ends when it is done.";
constexpr const char* endsOnceStopped = "The write stops, and the program ends when it has.";

/// The progress window. Closing it, by its close box or Escape, asks the run to stop; it stays until the run
/// has unwound, which a long library call delays until it returns.
class ProgressDialog : public QDialog {
public:
    ProgressDialog(QWidget* parent, std::function<void()> stop) : QDialog(parent), stop_(std::move(stop)) {}

    void reject() override { stop_(); }

private:
    std::function<void()> stop_;
};

/// The time as of the system clock's last tick, a few milliseconds ago at most, which costs a fraction of a
/// precise reading: a loop pulses at every sample or field, and a pulse that comes a tick late is as good.
std::chrono::steady_clock::time_point coarseNow() {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
        // steady_clock reads CLOCK_MONOTONIC, of which this is the coarse reading.
        return std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
    }
#endif
    return std::chrono::steady_clock::now();
}

}  // namespace

void WindowProgress::restart() {
    nextPulse_ = Clock::now() + pulseInterval;
    lastClosed_ = {};
}

void WindowProgress::end() noexcept {
    delete std::exchange(dialog_, nullptr);
}

void WindowProgress::pulse() {
    if (coarseNow() >= nextPulse_) handleEvents();
    throwIfEnded();
}

void WindowProgress::handleEvents() {
    // A quit that waits for this run's write has closed its window: its progress window then shows at once,
    // so that the program does not seem to have ended.
    const bool due = endsAfterWrite() || (Clock::now() >= showBarAt_ && !window_.dismissed() && !stopAsked_);
    if (openBars_ > 0 && due) showBar();
    QCoreApplication::processEvents();
    nextPulse_ = Clock::now() + pulseInterval;
}

bool WindowProgress::cancelled() const {
    return window_.dismissed() && !window_.dismissedByTheEnd();
}

bool WindowProgress::stopping() const {
    // Closing the window closes its progress window too, which asks the run to stop.
    return stopAsked_;
}

void WindowProgress::throwIfEnded() const {
    if (cancelled()) throw Cancelled{};
    if (stopping()) throw Stopped{};
}

void WindowProgress::runLong(const std::function<void()>& call) {
    throwIfEnded();
    enum class Ending { None, Cancelled, Stopped };
    Ending ending = Ending::None;
    {
        // Outside any bar, or in one that has not moved, the progress window shows only that the call goes
        // on.
        const Waitbar bar(*this, {});
        if (openBars_ == 1 || fraction_ == 0) fraction_ = -1;
        const Window::CallOnWorker held;
        const CallOnWorkerThread threadsHeld;

        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::exception_ptr error;
        std::atomic<bool> abandoned = false;
        std::jthread worker([&] {
            try {
                const AbandonableCall marked(abandoned);
                call();
            } catch (const std::exception&) {
                error = std::current_exception();
            }
            noteEndingThread();
            const std::lock_guard lock(mutex);
            done = true;
            ended.notify_one();
        });
        std::unique_lock lock(mutex);
        // Events are due on the clock of the pulses, which the work before the call may have used up.
        while (!ended.wait_until(lock, nextPulse_, [&] { return done; })) {
            lock.unlock();
            handleEvents();
            // The run unwinds once the call returns, so a call that can end early may.
            if (cancelled() || stopping()) abandoned = true;
            lock.lock();
        }
        lock.unlock();
        worker.join();
        if (error) std::rethrow_exception(error);
        // A call that was given up may have ended early, so nothing may take its result, even where a quit
        // that came since would let the run go on.
        if (abandoned)
            ending = cancelled() ? Ending::Cancelled : Ending::Stopped;
        else if (cancelled())
            ending = Ending::Cancelled;
        else if (stopping())
            ending = Ending::Stopped;
    }
    // The next events stay due on the clock of the last ones: a series of calls, each shorter than the time
    // between pulses, would otherwise put them off for as long as it lasts.
    if (ending == Ending::Cancelled) throw Cancelled{};
    if (ending == Ending::Stopped) throw Stopped{};
}

void WindowProgress::open(std::string_view message) {
    if (openBars_++ > 0) return;
    message_ = QString::fromUtf8(message);
    fraction_ = 0;
    // A bar that follows the last one at once goes on with its progress window, so that a series of long
    // calls, each with a bar of its own, shows one as soon as a single call as long would, and keeps it until
    // the series ends.
    const Clock::time_point now = Clock::now();
    if (now - lastClosed_ <= barsApart) return;
    delete std::exchange(dialog_, nullptr);
    showBarAt_ = now + barDelay;
}

void WindowProgress::move(double fraction, std::string_view message) {
    if (openBars_ != 1) return;
    if (fraction >= 0)
        fraction_ = std::clamp(fraction, fraction_, 1.0);  // a bar that went back would mislead
    if (!message.empty()) message_ = QString::fromUtf8(message);
}

void WindowProgress::close() noexcept {
    if (--openBars_ > 0) return;
    // A run that ended before it noticed the closing has finished, so nothing is left to stop.
    stopAsked_ = false;
    lastClosed_ = Clock::now();
    if (!dialog_) return;
    // The progress window goes a while after its last bar, unless the next bar has taken it on.
    QTimer::singleShot(barsApart, Qt::PreciseTimer, &window_, [this, closing = ++closings_] {
        if (openBars_ == 0 && closing == closings_) delete std::exchange(dialog_, nullptr);
    });
}

void WindowProgress::askToStop() {
    // Once the program ends after the write, the write goes on to its end, as its progress window says.
    if (!endsAfterWrite()) stopAsked_ = true;
    sayHowTheRunEnds();
}

void WindowProgress::sayHowTheRunEnds() {
    if (!endsAfterWrite())
        label_->setText("The run stops when the current step ends.");
    else
        label_->setText(stopping() || cancelled() ? endsOnceStopped : endsOnceWritten);
    label_->show();
    dialog_->resize(dialog_->size().expandedTo(dialog_->sizeHint()));  // the whole text shows at once
}

void WindowProgress::showBar() {
    if (!dialog_) {
        dialog_ = new ProgressDialog(&window_, [this] { askToStop(); });
        dialog_->setObjectName("waitbar");
        dialog_->setWindowTitle("Progress");
        dialog_->setAttribute(Qt::WA_ShowWithoutActivating);
        dialog_->setMinimumWidth(360);
        label_ = new QLabel;
        bar_ = new QProgressBar;
        auto* layout = new QVBoxLayout(dialog_);
        layout->addWidget(label_);
        layout->addWidget(bar_);
    }
    if (endsAfterWrite()) {
        sayHowTheRunEnds();
    } else if (!stopAsked_) {
        label_->setText(message_);
        label_->setVisible(!message_.isEmpty());
    }
    if (fraction_ < 0) {
        bar_->setRange(0, 0);
    } else {
        bar_->setRange(0, 100);
        bar_->setValue(static_cast<int>(100 * fraction_));
    }
    // Also once the quit has closed the window, which hides the dialogs that it owns.
    if (!dialog_->isVisible()) dialog_->show();
}

}  // namespace brevak
