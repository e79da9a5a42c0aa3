#pragma once

#include <QString>
#include <chrono>

#include "platform/numeric/progress.h"

class QDialog;
class QLabel;
class QProgressBar;

namespace brevak {

class Window;

/// The Progress of a window: handles events twenty times a second, shows the progress window of a run that
/// lasts, throws Cancelled once the window has been closed and Stopped once the progress window has. The
/// progress window then says that the run stops when its current step ends, and goes once it has; during a
/// write that the end of the program waits for, it says that the program ends once the file is written, or,
/// when the user stopped the write or closed its window before, once the write has stopped. A
/// long library call runs on a worker thread of its own, while this thread goes on handling events and no
/// command begins in any window (Window::CallOnWorker).
class WindowProgress : public Progress {
public:
    explicit WindowProgress(Window& window) : window_(window) {}

    /// A command begins: nothing is due yet.
    void restart();
    /// The command has ended: its progress window goes.
    void end() noexcept;
    void pulse() override;
    void runLong(const std::function<void()>& call) override;

private:
    using Clock = std::chrono::steady_clock;

    void open(std::string_view message) override;
    void move(double fraction, std::string_view message) override;
    void close() noexcept override;
    /// Shows the progress window once it is due, handles the events that have come, and sets the next time.
    void handleEvents();
    void showBar();
    /// Whether the window has been closed, other than by the end of the program, which lets the write under
    /// way go on, so that the file is whole.
    bool cancelled() const;
    /// The user has closed the progress window: the run stops at its next pulse, or once its long call
    /// returns.
    void askToStop();
    /// Says in the progress window, once it has been closed, what happens next.
    void sayHowTheRunEnds();
    /// Whether the run stops: the user has closed the progress window before the program came to end once a
    /// file is written. A stop asked for since is not taken.
    bool stopping() const;
    void throwIfEnded() const;

    Window& window_;
    Clock::time_point nextPulse_;
    Clock::time_point showBarAt_;
    Clock::time_point lastClosed_;  ///< of the last outermost bar of the command
    int closings_ = 0;              ///< of outermost bars, so that only the last one's removal counts
    int openBars_ = 0;
    bool stopAsked_ = false;  ///< the user has closed the progress window, before any end of the program
    QString message_;
    double fraction_ = 0;  ///< below 0 while only a long call is under way, whose end nobody can foresee
    QDialog* dialog_ = nullptr;
    QLabel* label_ = nullptr;
    QProgressBar* bar_ = nullptr;
};

}  // namespace brevak
