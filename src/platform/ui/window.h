#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

#include "platform/numeric/progress.h"

class QDialog;

namespace brevak {

class WindowProgress;

/// A top-level window whose callbacks run behind a guard.
///
/// While a callback runs the window is busy. Events are still handled wherever the callback waits or reports
/// progress, but the window takes no other command. While a call runs on a worker thread (CallOnWorker), no
/// window takes any command. Closing a window is no command: it is taken at any time, from its close box,
/// from the program and from a menu item or shortcut bound by onClose. Closing a busy window hides it,
/// unwinds the callback with Cancelled and only then deletes the window, so a callback never outlives its
/// window. Closing the progress window of a run unwinds the callback with Stopped and leaves the window open.
///
/// The guard refuses the commands. So that no control shows a state that its window never took, the input
/// that begins at a held window's own controls is dropped as well: at a busy window's, but those usable while
/// busy, and during a call on a worker at every window's, but its menu bar (whose items the guard refuses,
/// but those that close). Dialogs and menus are windows of their own and take their input, so that a question
/// asked meanwhile, such as that of a close, can be answered.
class Window : public QMainWindow {
public:
    using Callback = std::function<void()>;
    /// Whether a command also runs while its window is busy. None runs during a call on a worker.
    enum class WhileBusy { Ignore, Allow };

    Window();
    ~Window() override;

    /// Runs `callback` through the guard when the user, never the code, works `control`: presses a button,
    /// picks a menu item or popup item (also the same again), commits a changed edit box, chooses in a
    /// ListBox, moves a Slider or a scroll bar (read its sliderPosition), or clicks inside an Axes.
    void on(QObject* control, Callback callback, WhileBusy whileBusy = WhileBusy::Ignore);

    template <class Self>
    void on(QObject* control, void (Self::*callback)(), WhileBusy whileBusy = WhileBusy::Ignore) {
        on(control, std::bind_front(callback, static_cast<Self*>(this)), whileBusy);
    }

    /// Makes `item` ask to close the window, as its close box does, and so at any time, also during a call on
    /// a worker.
    void onClose(QAction* item);

    /// Runs a command, unless a call runs on a worker thread, or the window is busy and the command is not
    /// allowed then. The window's edits not yet taken are committed first, so that the command sees what its
    /// boxes show. An error that escapes it ends that command only, and is shown in an error dialog.
    void guard(const Callback& command, WhileBusy whileBusy = WhileBusy::Ignore);

    /// For as long as one lives, a call runs on a worker thread, beside which nothing may run on the owning
    /// thread: no command begins in any window.
    class CallOnWorker {
    public:
        CallOnWorker();
        ~CallOnWorker();
        CallOnWorker(const CallOnWorker&) = delete;
        CallOnWorker& operator=(const CallOnWorker&) = delete;
    };

    /// Whether a call runs on a worker thread now.
    static bool callRunsOnWorker();

    /// Keeps a control, or a container of controls, without a callback usable while its window is busy,
    /// though not during a call on a worker.
    static void allowWhileBusy(QWidget* control);

    /// What to hand to a long computation.
    Progress& progress();
    /// Paints the window now, as before a single long library call.
    void drawnow();
    /// Holds the running callback until `done`, or until the dialog ends, giving its result. Other windows
    /// stay usable unless the dialog is modal. Both throw Cancelled when this window is closed meanwhile.
    void waitUntil(const std::function<bool()>& done);
    int waitFor(QDialog& dialog);

    /// Called once by whoever creates the window, when its constructors have run.
    virtual void created() {}

    /// Closes the window and its dialogs without asking.
    void dismiss();
    bool dismissed() const { return dismissed_; }
    /// Whether the window was closed by the end of the program, which waits for the write under way
    /// (endProcess), rather than before it.
    bool dismissedByTheEnd() const { return dismissedByTheEnd_; }
    bool busy() const { return depth_ > 0; }

protected:
    /// The user asks to close the window. It runs as a command does, but also while the window is busy and
    /// while a call runs on a worker thread.
    virtual void closeRequested() { dismiss(); }
    /// A run has been stopped by the closing of its progress window, and has unwound.
    virtual void stopped() {}

    void closeEvent(QCloseEvent* event) override;

private:
    /// Commits each edit box of the window whose commit was refused, and the one being typed into.
    void takePendingEdits();
    /// Whether the guard refuses a command now.
    bool refuses(WhileBusy whileBusy) const;
    /// What the guard does once it has let a command through.
    void runCommand(const Callback& command);

    std::unique_ptr<WindowProgress> progress_;
    int depth_ = 0;  ///< callbacks on the stack
    bool dismissed_ = false;
    bool dismissedByTheEnd_ = false;
};

/// Shows a window in the middle of the screen, in front of the others.
QWidget* centrefig(QWidget* window);
/// Shows a window where it is, in front of the others.
void bringForward(QWidget* window);

/// What to tell the user of an error. The text of a std::logic_error, which tells of a fault of the program,
/// goes to the console; the user is told only that the command stopped.
QString errorText(const std::exception& error);
/// Shows an error as the guard does, where no window is left to show it, such as the failure of a write that
/// the end of the program waits for; returns once the user has closed its error dialog.
void showErrorAlone(const std::exception& error);
/// A window's fixed `text` for a failed run, followed by the reason of an error that has one the user can act
/// on: a Refusal, a file that could not be written or a lack of memory. Other errors' texts are for the
/// console.
QString withReason(const QString& text, const std::exception& error);

/// Runs `write`, which writes a file. Nothing when it was written; else the message for the window to show,
/// its fixed text `failed` followed, as withReason does, by the file and the system's reason when the file
/// could not be written.
[[nodiscard]] std::optional<QString> failedWrite(const QString& failed, const std::function<void()>& write);

}  // namespace brevak
