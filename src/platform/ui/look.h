#pragma once

namespace brevak {

/// Gives the running application Brevak's style, colours and icon. A layout marks a widget with the dynamic
/// property `role`: "primary" for a window's main button, "status" for its status line, "value" for a
/// read-out and "hint" for a remark.
void applyLook();

}  // namespace brevak
