#pragma once

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/plot/axes.h"
#include "platform/ui/window.h"

namespace brevak::test {

/// Works a window or dialog by the tags of its controls, as a user would. Working a control that is missing,
/// hidden or disabled throws. Popup items and list lines count from 0.
class Driver {
public:
    explicit Driver(QWidget& window) : window_(&window) {}

    /// Clicks a button, check box or radio button, or picks a menu item.
    void press(const std::string& tag) const;
    /// Replaces the text of an edit box and commits it.
    void type(const std::string& tag, const std::string& text) const;
    /// Picks a popup item or list line by position or text.
    void choose(const std::string& tag, int position) const;
    void choose(const std::string& tag, const std::string& text) const;
    void chooseLines(const std::string& tag, const std::vector<std::size_t>& lines) const;
    void slide(const std::string& tag, double number) const;
    /// Clicks the middle of any widget, such as a plot.
    void click(const std::string& tag, Qt::MouseButton button = Qt::LeftButton) const;
    /// Presses the window's close box.
    void close() const;

    /// The text of a label, box or button, or the chosen item of a popup or list.
    std::string text(const std::string& tag) const;
    std::vector<std::string> items(const std::string& tag) const;
    int chosen(const std::string& tag) const;
    bool enabled(const std::string& tag) const;
    bool visible(const std::string& tag) const;
    bool checked(const std::string& tag) const;
    const Plot& plot(const std::string& tag) const { return get<Axes>(tag).plot(); }
    std::string title() const;
    /// The tooltip that shows over the middle of a control; empty when none does.
    std::string tooltip(const std::string& tag) const;
    bool isOpen() const { return window_ && window_->isVisible(); }

    /// Expects the window to fit a 1366 x 768 screen with no caption clipped, no menu hidden and no box
    /// squeezed below its layout's minimum. Writes `name`.png into the folder that the environment variable
    /// BREVAK_SCREENSHOTS names, if it is set.
    void screenshot(const std::string& name) const;

    QWidget& window() const;
    template <class Control>
    Control& get(const std::string& tag) const {
        return dynamic_cast<Control&>(find(tag));
    }

private:
    QObject& find(const std::string& tag) const;
    QObject& usable(const std::string& tag) const;

    QPointer<QWidget> window_;
};

/// While it lives, writes each message box that shows as `name`.png into the folder that BREVAK_SCREENSHOTS
/// names, if it is set, before anything can close the box.
class MessagePictures : public QObject {
public:
    explicit MessagePictures(std::string name);
    ~MessagePictures() override;
    MessagePictures(const MessagePictures&) = delete;
    MessagePictures& operator=(const MessagePictures&) = delete;

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    std::string name_;
};

/// Handles the pending events, deferred deletions included.
void settle();

/// Within a command of `window`: makes a call on a worker thread that lasts until `meanwhile`, which runs on
/// this thread once the call has begun, is done (or ten seconds have passed).
void callOnWorkerDuring(Window& window, const std::function<void()>& meanwhile);

/// The open top-level windows with this title.
std::vector<Driver> windowsTitled(const std::string& title);

}  // namespace brevak::test
