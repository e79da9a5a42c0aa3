#include "support/windows/driver.h"

#include <QTest>
#include <QtWidgets>
#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <thread>

#include "platform/ui/list_box.h"
#include "platform/ui/slider.h"

namespace brevak::test {
namespace {

/// Whether a widget is too small for what it shows: a text on one line, the menus of a menu bar or the
/// widgets of a layout.
bool isClipped(const QWidget& widget) {
    // Each menu title that does not fit hides behind a chevron at the menu bar's end.
    if (qobject_cast<const QMenuBar*>(&widget)) return widget.width() < widget.sizeHint().width();
    // Below its layout's minimum, a box draws its widgets over one another.
    if (const QLayout* layout = widget.layout(); layout && !widget.isWindow()) {
        const QSize least = layout->totalMinimumSize();
        if (widget.width() < least.width() || widget.height() < least.height()) return true;
    }
    const auto* label = qobject_cast<const QLabel*>(&widget);
    if (label && label->wordWrap()) return label->heightForWidth(label->width()) > label->height();
    // A value that is cut short shows whole as its tooltip.
    if (label && label->findChild<QObject*>("cutTextTips", Qt::FindDirectChildrenOnly)) return false;
    if (!label && !qobject_cast<const QAbstractButton*>(&widget)) return false;
    if (qobject_cast<const QToolButton*>(&widget)) return false;
    const bool squareButton = !label && widget.minimumWidth() == widget.maximumWidth();
    return !squareButton && widget.width() < widget.minimumSizeHint().width();
}

}  // namespace

MessagePictures::MessagePictures(std::string name) : name_(std::move(name)) {
    QApplication::instance()->installEventFilter(this);
}

MessagePictures::~MessagePictures() {
    QApplication::instance()->removeEventFilter(this);
}

bool MessagePictures::eventFilter(QObject* target, QEvent* event) {
    auto* box = qobject_cast<QMessageBox*>(target);
    const QString folder = qEnvironmentVariable("BREVAK_SCREENSHOTS");
    if (box && event->type() == QEvent::Show && !folder.isEmpty()) {
        // Once the box has taken its size, which it does as it shows.
        QTimer::singleShot(0, box, [box, file = folder + '/' + QString::fromStdString(name_) + ".png"] {
            box->grab().save(file);
        });
        QDir().mkpath(folder);
    }
    return false;
}

void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void callOnWorkerDuring(Window& window, const std::function<void()>& meanwhile) {
    std::atomic<bool> released = false;
    QTimer begun;  // which goes with this call, should it end first
    begun.setSingleShot(true);
    begun.callOnTimeout([&] {
        const auto release = qScopeGuard([&] { released = true; });
        meanwhile();
    });
    begun.start(0);
    window.progress().runLong([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!released && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

std::vector<Driver> windowsTitled(const std::string& title) {
    std::vector<Driver> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle().toStdString() == title) found.emplace_back(*widget);
    }
    return found;
}

QWidget& Driver::window() const {
    if (!window_) throw std::logic_error("The window has been closed.");
    return *window_;
}

QObject& Driver::find(const std::string& tag) const {
    const QList<QObject*> controls = window().findChildren<QObject*>(QString::fromStdString(tag));
    if (controls.isEmpty()) throw std::logic_error("There is no control " + tag);
    for (QObject* control : controls) {
        if (control->property("visible").toBool()) return *control;
    }
    return *controls.front();
}

QObject& Driver::usable(const std::string& tag) const {
    if (!enabled(tag) || !visible(tag))
        throw std::logic_error("The control " + tag + " is disabled or hidden.");
    return find(tag);
}

void Driver::press(const std::string& tag) const {
    QObject& control = usable(tag);
    if (auto* item = qobject_cast<QAction*>(&control)) {
        item->trigger();
    } else {
        dynamic_cast<QAbstractButton&>(control).click();
    }
    settle();
}

void Driver::type(const std::string& tag, const std::string& text) const {
    auto& box = dynamic_cast<QLineEdit&>(usable(tag));
    box.selectAll();
    box.insert(QString::fromStdString(text));
    emit box.editingFinished();
    settle();
}

void Driver::choose(const std::string& tag, int position) const {
    if (position < 0 || position >= std::ssize(items(tag)))
        throw std::logic_error(tag + " has no such item.");
    auto* popup = qobject_cast<QComboBox*>(&usable(tag));
    if (!popup) return chooseLines(tag, {static_cast<std::size_t>(position)});
    popup->setCurrentIndex(position);
    emit popup->activated(position);
    settle();
}

void Driver::choose(const std::string& tag, const std::string& text) const {
    const std::vector<std::string> offered = items(tag);
    choose(tag, static_cast<int>(std::ranges::find(offered, text) - offered.begin()));
}

void Driver::chooseLines(const std::string& tag, const std::vector<std::size_t>& lines) const {
    auto& list = dynamic_cast<ListBox&>(usable(tag));
    list.setSelectedLines(lines);
    emit list.chosen();
    settle();
}

void Driver::slide(const std::string& tag, double number) const {
    auto& slider = dynamic_cast<Slider&>(usable(tag));
    slider.setNumber(slider.nearestStep(number));
    emit slider.moved();
    settle();
}

void Driver::click(const std::string& tag, Qt::MouseButton button) const {
    settle();
    auto& widget = get<QWidget>(tag);
    const QPoint middle = widget.rect().center();
    QWidget* target = widget.childAt(middle) ? widget.childAt(middle) : &widget;
    QTest::mouseClick(target, button, {}, target->mapFrom(&widget, middle));
    settle();
}

void Driver::close() const {
    window().close();
    settle();
}

std::string Driver::text(const std::string& tag) const {
    const QObject& control = find(tag);
    if (qobject_cast<const ListBox*>(&control)) return items(tag).at(chosen(tag));
    for (const char* property : {"text", "currentText", "plainText"}) {
        if (control.property(property).isValid()) return control.property(property).toString().toStdString();
    }
    throw std::logic_error("The control " + tag + " has no text.");
}

std::vector<std::string> Driver::items(const std::string& tag) const {
    const auto* popup = qobject_cast<QComboBox*>(&find(tag));
    const QAbstractItemModel* model = popup ? popup->model() : get<QAbstractItemView>(tag).model();
    std::vector<std::string> texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        texts.push_back(model->index(row, 0).data().toString().toStdString());
    }
    return texts;
}

int Driver::chosen(const std::string& tag) const {
    if (const auto* popup = qobject_cast<QComboBox*>(&find(tag))) return popup->currentIndex();
    const std::optional<std::size_t> line = get<ListBox>(tag).selected();
    return line ? static_cast<int>(*line) : -1;
}

bool Driver::enabled(const std::string& tag) const {
    return find(tag).property("enabled").toBool();
}

bool Driver::visible(const std::string& tag) const {
    return find(tag).property("visible").toBool();
}

bool Driver::checked(const std::string& tag) const {
    return find(tag).property("checked").toBool();
}

std::string Driver::tooltip(const std::string& tag) const {
    auto& control = get<QWidget>(tag);
    const QPoint centre = control.rect().center();
    QHelpEvent help(QEvent::ToolTip, centre, control.mapToGlobal(centre));
    QApplication::sendEvent(&control, &help);
    // A tooltip that is being hidden still shows for a moment; an ignored request is what tells.
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
}

std::string Driver::title() const {
    return window().windowTitle().toStdString();
}

void Driver::screenshot(const std::string& name) const {
    settle();
    QPixmap picture = window().grab();
    // A tooltip that shows over the window is drawn where it stands.
    for (QWidget* tip : QApplication::topLevelWidgets()) {
        if (!tip->inherits("QTipLabel") || !tip->isVisible()) continue;
        QPainter painter(&picture);
        painter.drawPixmap(tip->pos() - window().mapToGlobal(QPoint(0, 0)), tip->grab());
    }
    if (const QString folder = qEnvironmentVariable("BREVAK_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        picture.save(folder + '/' + QString::fromStdString(name) + ".png");
    }

    constexpr int titleAndTaskBars = 58;
    EXPECT_LE(picture.width(), 1366) << name;
    EXPECT_LE(picture.height(), 768 - titleAndTaskBars) << name;
    for (const QWidget* widget : window().findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->window() != &window()) continue;
        EXPECT_FALSE(isClipped(*widget)) << name << " clips " << widget->objectName().toStdString();
    }
}

}  // namespace brevak::test
