#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace brevak {

/// Unwinds a run whose window has been closed. It is no std::exception, so the handlers that report a failed
/// run let it pass.
struct Cancelled {};

/// Unwinds a run whose progress window the user has closed. The window stays open and says that the run was
/// stopped; like a failed run, a stopped one leaves the window's model as it was.
struct Stopped : Cancelled {};

/// Where a long computation says that it is alive and how far it has come. This base class ignores all of it;
/// a window's Progress repaints and shows a progress window.
class Progress {
public:
    virtual ~Progress() = default;

    /// Lets the windows repaint, and may throw Cancelled or Stopped. Costs a few nanoseconds when nothing is
    /// due, so call it once per sample or iteration of any loop that can run long.
    virtual void pulse() {}

    /// Runs `call`, a single library call that can outlast a repaint (a decomposition, a large product or
    /// solve), and returns once it has, passing on its error. The call must touch nothing but its own
    /// arguments: a window's Progress runs it on a worker thread and repaints meanwhile, and afterwards
    /// throws Cancelled or Stopped as a pulse would. This base class runs it in place.
    virtual void runLong(const std::function<void()>& call) { call(); }

    /// For callers that have no window.
    static Progress& none();

private:
    friend class Waitbar;
    virtual void open(std::string_view /*message*/) {}
    virtual void move(double /*fraction*/, std::string_view /*message*/) {}
    virtual void close() noexcept {}
};

/// Whether the long call that runs on this thread (Progress::runLong) is no longer wanted, its window or its
/// progress window having been closed. A call that can end early, such as the writing of a text, may then
/// return at once: its caller unwinds with Cancelled or Stopped and takes nothing from it. Always false
/// outside such a call. Costs a load of a flag.
bool longCallAbandoned();

/// What gives up the long call that runs on this thread, or null outside one: the threads that the call
/// begins to share its work mark themselves with it (`AbandonableCall`), so that they see it given up too.
const std::atomic<bool>* longCallFlag();

/// Marks the calling thread, for as long as this lives, as running a long call that `abandoned` gives up.
class AbandonableCall {
public:
    explicit AbandonableCall(const std::atomic<bool>& abandoned);
    ~AbandonableCall();
    AbandonableCall(const AbandonableCall&) = delete;
    AbandonableCall& operator=(const AbandonableCall&) = delete;

private:
    const std::atomic<bool>* outer_;
};

/// A progress window that lasts as long as this object, and that a bar opened at once after it takes on. Only
/// the outermost of nested bars is shown, and only once the run has lasted long enough to be noticed. Its bar
/// never moves back, and closing it stops the run at the next update or pulse.
///
/// A long loop opens one around its work and calls `update` once per step, and the Progress's `pulse` within
/// a long step. It needs no handler: the unwinding leaves nothing half changed as long as the caller keeps a
/// result only once it is whole.
class Waitbar {
public:
    Waitbar(Progress& progress, std::string_view message) : progress_(progress) { progress_.open(message); }
    ~Waitbar() { progress_.close(); }
    Waitbar(const Waitbar&) = delete;
    Waitbar& operator=(const Waitbar&) = delete;

    /// Moves the bar to `done` of `total`, changes its text if one is given, and pulses.
    void update(double done, double total, std::string_view message = {}) {
        progress_.move(done / total, message);
        progress_.pulse();
    }

private:
    Progress& progress_;
};

/// One bar over a whole run, counted in steps of any size. A run that shows no bar gives no message, and then
/// its steps only pulse. The bar stops at its end however many steps come.
class Steps {
public:
    Steps(Progress& progress, double total, std::optional<std::string_view> message)
        : progress_(progress), total_(total) {
        if (message) bar_ = std::make_unique<Waitbar>(progress, *message);
    }

    /// Counts `steps` more as done, changes the bar's text if one is given, and pulses.
    void advance(double steps = 1, std::string_view message = {}) { advanceTo(done_ + steps, message); }

    /// Counts all up to `done` as done, changes the bar's text if one is given, and pulses.
    void advanceTo(double done, std::string_view message = {}) {
        done_ = done;
        bar_ ? bar_->update(std::min(done_, total_), total_, message) : progress_.pulse();
    }

    /// Within a long step.
    void pulse() { progress_.pulse(); }
    /// For the long library calls of a step.
    Progress& progress() { return progress_; }

private:
    Progress& progress_;
    std::unique_ptr<Waitbar> bar_;  ///< null when no bar is shown
    double total_;
    double done_ = 0;
};

/// The bar of a reading of a file, over its `size` bytes, which `advance` counts as they are read; `readings`
/// times over for a reader that goes through the file more than once. The system gives some files, such as
/// those under /proc, the size 0: their bar stands full.
inline Steps fileSteps(Progress& progress, std::uint64_t size, int readings = 1) {
    return {progress, readings * static_cast<double>(std::max<std::uint64_t>(size, 1)),
            "Loading the file..."};
}

}  // namespace brevak
