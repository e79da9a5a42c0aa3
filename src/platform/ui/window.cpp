#include "platform/ui/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <iostream>

#include "platform/files/whole_file.h"
#include "platform/numeric/linear_algebra.h"
#include "platform/numeric/refusal.h"
#include "platform/plot/axes.h"
#include "platform/ui/list_box.h"
#include "platform/ui/messages.h"
#include "platform/ui/slider.h"
#include "platform/ui/window_progress.h"

namespace brevak {
namespace {

constexpr const char* usableWhileBusy = "usableWhileBusy";
constexpr const char* refusedCommit = "refusedCommit";
int callsOnWorker = 0;

bool isUsableWhileBusy(const QWidget* widget) {
    if (qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QScrollBar*>(widget)) return true;
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property(usableWhileBusy).toBool()) return true;
    }
    return false;
}

/// Whether the user's input to a control begins with an event of this type. Releases are not among these, so
/// that the gesture that began a run can still end.
bool beginsInput(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
           type == QEvent::KeyPress || type == QEvent::Wheel || type == QEvent::ContextMenu;
}

bool takesInput(const QWidget* widget) {
    const auto* window = dynamic_cast<const Window*>(widget->window());
    if (!window) return true;  // a dialog, a menu, the progress window
    if (callsOnWorker > 0) return qobject_cast<const QMenuBar*>(widget) != nullptr;
    return !window->busy() || isUsableWhileBusy(widget);
}

/// Drops the input that begins at a control which does not take it, for as long as a window is busy or a
/// call runs on a worker thread.
class InputHold : public QObject {
public:
    static void begin() {
        if (holds_++ == 0) qApp->installEventFilter(instance());
    }
    static void end() {
        if (--holds_ == 0) qApp->removeEventFilter(instance());
    }

    bool eventFilter(QObject* target, QEvent* event) override {
        if (!beginsInput(event->type())) return false;
        const auto* widget = qobject_cast<const QWidget*>(target);
        return widget && !takesInput(widget);
    }

private:
    using QObject::QObject;

    /// One for the application, which owns it.
    static InputHold* instance() {
        static QPointer<InputHold> hold;
        if (!hold) hold = new InputHold(qApp);
        return hold;
    }

    static inline int holds_ = 0;
};

}  // namespace

Window::CallOnWorker::CallOnWorker() {
    ++callsOnWorker;
    InputHold::begin();
}

Window::CallOnWorker::~CallOnWorker() {
    InputHold::end();
    --callsOnWorker;
}

bool Window::callRunsOnWorker() {
    return callsOnWorker > 0;
}

Window::Window() : progress_(std::make_unique<WindowProgress>(*this)) {}

Window::~Window() {
    // Destroying the controls moves the focus, which must not commit an edit into what is left of the window.
    dismissed_ = true;
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

void Window::on(QObject* control, Callback callback, WhileBusy whileBusy) {
    const auto run = [this, callback = std::move(callback), whileBusy] { guard(callback, whileBusy); };
    if (whileBusy == WhileBusy::Allow) control->setProperty(usableWhileBusy, true);

    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        connect(button, &QAbstractButton::clicked, this, run);
    } else if (auto* item = qobject_cast<QAction*>(control)) {
        connect(item, &QAction::triggered, this, run);
    } else if (auto* popup = qobject_cast<QComboBox*>(control)) {
        connect(popup, &QComboBox::activated, this, run);
    } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
        connect(box, &QLineEdit::editingFinished, this, [this, box, run, whileBusy] {
            if (!box->isModified()) return;
            // A commit that the guard would refuse stays pending, to be taken before the window's next
            // command.
            const bool refused = refuses(whileBusy);
            box->setProperty(refusedCommit, refused);
            if (refused) return;
            box->setModified(false);
            run();
        });
    } else if (auto* list = qobject_cast<ListBox*>(control)) {
        connect(list, &ListBox::chosen, this, run);
    } else if (auto* slider = qobject_cast<Slider*>(control)) {
        connect(slider, &Slider::moved, this, run);
    } else if (auto* bar = qobject_cast<QScrollBar*>(control)) {
        connect(bar, &QScrollBar::actionTriggered, this, run);
    } else if (auto* axes = qobject_cast<Axes*>(control)) {
        connect(axes, &Axes::clickedInside, this, run);
    } else {
        throw std::logic_error("The control " + control->objectName().toStdString() + " takes no callback.");
    }
}

void Window::onClose(QAction* item) {
    // Through the close event, where a close is taken whatever runs, and not through the guard.
    connect(item, &QAction::triggered, this, &QWidget::close);
}

// The focus may have left a box while its commit was refused: a press that a held window drops still moves
// the focus, and so does the activation of another window. A menu or a shortcut leaves the focus in the box
// being typed into. Whichever control a command comes from, it sees every edit made in its window. A box that
// the window's code has changed, even by clearing it, holds no edit.
void Window::takePendingEdits() {
    std::vector<QPointer<QLineEdit>> pending;
    for (QLineEdit* box : findChildren<QLineEdit*>()) {
        if (box->property(refusedCommit).toBool()) pending.emplace_back(box);
    }
    pending.emplace_back(qobject_cast<QLineEdit*>(focusWidget()));
    // A commit may rebuild the controls, so each box is looked at again before it is taken.
    for (const QPointer<QLineEdit>& box : pending) {
        if (box && box->isModified()) emit box->editingFinished();
    }
}

bool Window::refuses(WhileBusy whileBusy) const {
    // The call on the worker may be working on anything that a command would read or change.
    return callsOnWorker > 0 || (busy() && whileBusy == WhileBusy::Ignore);
}

void Window::guard(const Callback& command, WhileBusy whileBusy) {
    if (refuses(whileBusy)) return;
    // Each commit goes through here itself, after it has marked its own edit taken.
    takePendingEdits();
    runCommand(command);
}

void Window::runCommand(const Callback& command) {
    if (dismissed_) return;
    if (depth_++ == 0) {
        InputHold::begin();
        progress_->restart();
    }
    try {
        command();
    } catch (const Stopped&) {
        if (!dismissed_) stopped();
    } catch (const Cancelled&) {
        // The window has been closed, so there is nobody to tell.
    } catch (const std::exception& error) {
        std::cerr << "Error: " << error.what() << '\n';
        if (!dismissed_) errordlg(*this, errorText(error));
    }
    if (--depth_ == 0) {
        progress_->end();
        InputHold::end();
        if (dismissed_) deleteLater();
    }
}

void Window::allowWhileBusy(QWidget* control) {
    control->setProperty(usableWhileBusy, true);
}

Progress& Window::progress() {
    return *progress_;
}

void Window::drawnow() {
    // The call that follows finds its count of the free cores ready, as the repaint took the watch's time.
    watchCoresAhead();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    repaint();
}

void Window::waitUntil(const std::function<bool()>& done) {
    while (!dismissed_ && !done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (dismissed_) throw Cancelled{};
}

int Window::waitFor(QDialog& dialog) {
    if (dismissed_) throw Cancelled{};
    QEventLoop loop;
    int result = QDialog::Rejected;
    connect(&dialog, &QDialog::finished, &loop, [&](int code) {
        result = code;
        loop.quit();
    });
    dialog.show();
    loop.exec(QEventLoop::DialogExec);
    if (dismissed_) throw Cancelled{};
    return result;
}

void Window::dismiss() {
    if (std::exchange(dismissed_, true)) return;
    dismissedByTheEnd_ = endsAfterWrite();
    for (QDialog* dialog : findChildren<QDialog*>()) dialog->reject();
    hide();
    if (!busy()) deleteLater();
}

void Window::closeEvent(QCloseEvent* event) {
    runCommand([this] { closeRequested(); });
    event->setAccepted(dismissed_);
}

QWidget* centrefig(QWidget* window) {
    if (!window->testAttribute(Qt::WA_Resized)) window->adjustSize();
    const QRect screen = window->screen()->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen.center());
    // On a screen too small for the window, the title bar stays within reach.
    window->move(frame.left(), std::max(frame.top(), screen.top()));
    bringForward(window);
    return window;
}

void bringForward(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QString errorText(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error)) return "There is not enough memory for this command.";
    // A broken contract of our own, or of a library, such as an index out of bounds: its text is for the
    // console only.
    if (dynamic_cast<const std::logic_error*>(&error)) {
        std::cerr << "Internal error: " << error.what() << '\n';
        return "This command stopped on an internal error.";
    }
    return QString::fromUtf8(error.what());
}

void showErrorAlone(const std::exception& error) {
    std::cerr << "Error: " << error.what() << '\n';
    QMessageBox box(QMessageBox::Critical, "Error Dialog", errorText(error), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString withReason(const QString& text, const std::exception& error) {
    const bool hasReason = dynamic_cast<const Refusal*>(&error) != nullptr ||
                           dynamic_cast<const WriteError*>(&error) != nullptr ||
                           dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    return hasReason ? text + "\n\n" + errorText(error) : text;
}

std::optional<QString> failedWrite(const QString& failed, const std::function<void()>& write) {
    try {
        write();
        return std::nullopt;
    } catch (const std::exception& error) {
        // Such as a value that the format cannot hold: the window's text alone, and the cause for the
        // console.
        const QString message = withReason(failed, error);
        if (message == failed) std::cerr << "Error: " << error.what() << '\n';
        return message;
    }
}

}  // namespace brevak
