#pragma once

// The X11 binding's platform frame, as the kit's frame factory makes it for
// PlatformType::kX11EmbedWindowID: a child window of the X11 window `parent` (its id cast to a
// pointer). Answers nullptr when there is no parent or the window cannot be made (no display, a
// parent that is gone).

#include <memory>

#include "platform/vstgui/IPlatformFrame.h"

namespace VSTGUI {
namespace X11 {

std::unique_ptr<IPlatformFrame> makePlatformFrame(IPlatformFrameCallback* callback, const CPoint& windowPixels,
                                                  void* parent);

}  // namespace X11
}  // namespace VSTGUI
