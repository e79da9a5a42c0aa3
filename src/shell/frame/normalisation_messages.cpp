#include "shell/frame/normalisation_messages.h"

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"

namespace brevak {

void showNormalisationMessages(Window& owner, const NormalisationNotices& notices) {
    if (notices.zerosReplaced) warndlg(owner, toText(std::string(zerosReplacedText)));
    if (notices.zeroRange) uiwait(msgbox(owner, toText(std::string(zeroRangeText))));
}

}  // namespace brevak
