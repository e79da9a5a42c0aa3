#pragma once

class QAbstractItemView;
class QComboBox;
class QLabel;

// A text that a control cuts short shows whole as its tooltip; one that shows whole has none.

namespace brevak {

/// Gives the lines of a list that it cuts short their tooltip, as long as it lives.
void tipWhenCut(QAbstractItemView& list);
/// The same for the chosen line of a popup and for the lines of its list.
void tipWhenCut(QComboBox& popup);
/// The same for a label's text.
void tipWhenCut(QLabel& label);

}  // namespace brevak
