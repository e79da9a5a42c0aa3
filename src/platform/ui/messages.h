#pragma once

#include <QMessageBox>
#include <optional>

#include "platform/ui/window.h"

namespace brevak {

/// Message boxes. They return at once, and delete themselves when closed.
QMessageBox* msgbox(Window& owner, const QString& text, const QString& title = " ");
QMessageBox* helpdlg(Window& owner, const QString& text, const QString& title = "Help Dialog");
QMessageBox* warndlg(Window& owner, const QString& text, const QString& title = "Warning Dialog");
QMessageBox* errordlg(Window& owner, const QString& text, const QString& title = "Error Dialog");

/// Holds the running callback until the box is closed.
void uiwait(QMessageBox* box);

/// Asks for one line of text; nothing when cancelled.
std::optional<QString> inputdlg(Window& owner, const QString& prompt, const QString& title,
                                const QString& initial = {});

}  // namespace brevak
