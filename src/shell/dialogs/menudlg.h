#pragma once

#include <QStringList>
#include <vector>

#include "platform/ui/window.h"

namespace brevak {

struct MenuQuestion {
    QString prompt;
    QStringList items;  ///< the first is selected
};

/// Asks questions that are answered from popup lists; other windows stay usable meanwhile. Gives the chosen
/// item of each question, or an empty list when the dialog is cancelled or closed.
QStringList menudlg(Window& owner, const std::vector<MenuQuestion>& questions, const QString& title = " ");

}  // namespace brevak
