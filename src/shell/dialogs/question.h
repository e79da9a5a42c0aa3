#pragma once

#include <QStringList>

#include "platform/ui/window.h"

namespace brevak {

/// Asks a question in a modal dialog. Gives the label of the button pressed, `defaultLabel` for Return or
/// Space, and an empty text when the dialog is closed.
QString brevakquestdlg(Window& owner, const QString& question, const QString& title = " ",
                       const QStringList& labels = {"Yes", "No", "Cancel"},
                       const QString& defaultLabel = "Yes");

}  // namespace brevak
