#pragma once

#include <QString>

class QAbstractItemView;
class QComboBox;
class QHelpEvent;
class QLabel;
class QRect;
class QWidget;

// A text that a control cuts short shows whole as its tooltip; one that shows whole has none.

namespace brevak {

/// Answers a tooltip request over `area` of `over`, where `text` has `available` pixels of width: the whole
/// text when it needs more, else no tooltip. True when it shows one.
bool tipWhenCut(QWidget& over, const QHelpEvent& help, const QString& text, int available, const QRect& area);

/// The same for the lines of a list, as long as it lives.
void tipWhenCut(QAbstractItemView& list);
/// The same for the chosen line of a popup and for the lines of its list.
void tipWhenCut(QComboBox& popup);
/// The same for a label's text.
void tipWhenCut(QLabel& label);

}  // namespace brevak
