#include "platform/vstgui/IPlatformFrame.h"

#include "platform/vstgui/x11/X11PlatformFrames.h"

namespace VSTGUI {
namespace {

// The kit's own choice: the platform frame of the parent's window system (X11 on Linux).
// Offscreen frames CFrame makes itself.
std::unique_ptr<IPlatformFrame> platformFrameFor(IPlatformFrameCallback* callback, const CPoint& windowPixels,
                                                 void* parent, PlatformType type) {
    switch (type) {
        case PlatformType::kX11EmbedWindowID:
            return X11::makePlatformFrame(callback, windowPixels, parent);
        case PlatformType::kOffscreen:
            break;
    }
    return nullptr;
}

PlatformFrameFactory& factoryCell() {
    static PlatformFrameFactory factory = platformFrameFor;
    return factory;
}

}  // namespace

void setPlatformFrameFactory(PlatformFrameFactory factory) {
    factoryCell() = std::move(factory);
}

const PlatformFrameFactory& getPlatformFrameFactory() {
    return factoryCell();
}

}  // namespace VSTGUI
