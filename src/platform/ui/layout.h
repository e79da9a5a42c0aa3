#pragma once

#include <QMainWindow>
#include <memory>
#include <stdexcept>

namespace brevak {

/// Sets a Designer layout up in `window`. In a member initialiser, it lets later members use the controls.
template <class Layout>
std::unique_ptr<Layout> layOut(QMainWindow& window) {
    auto layout = std::make_unique<Layout>();
    layout->setupUi(&window);
    return layout;
}

/// A control by its tag, for code that serves several layouts. Throws when there is none.
template <class Control = QObject>
Control* tagged(const QObject& window, const QString& tag) {
    auto* control = window.findChild<Control*>(tag);
    if (!control) throw std::logic_error("The layout has no control " + tag.toStdString() + ".");
    return control;
}

}  // namespace brevak
