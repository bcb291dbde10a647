// The editor's side of the VST3 view: the hosts' size queries and size changes, and the resize
// requests that zoom and the resize grip make.
//
// Most hosts size the view by its rectangle: `getSize` answers it, and `onSize` takes a new
// width as a new zoom (width / 932). Hosts that size plug-in windows by the zoom themselves
// (names containing "ableton", "renoise" or "AudioPluginServer64", any case) get the zoomed size
// from `getSize`, and `onSize` only zooms the frame.

#include <cmath>

#include "editor/SkinthunderEditor.h"
#include "editor/WindowSizeRules.h"
#include "plugin/core/EditorToPlugin.h"
#include "platform/vstgui/CFrame.h"

using namespace Steinberg;

namespace skinthunder {

namespace {

bool isUsable(const ViewRect& size) {
    return size.getWidth() > 0 && size.getHeight() > 0;
}

}  // namespace

tresult PLUGIN_API SkinthunderEditor::getSize(ViewRect* size) {
    if (!size)
        return kInvalidArgument;
    if (hostSizesByZoom(hostName())) {
        const PixelSize zoomed = zoomedWindowSize(zoom_);
        size->right = zoomed.width;
        size->bottom = zoomed.height;
        return kResultOk;
    }
    *size = rect;
    return kResultOk;
}

tresult PLUGIN_API SkinthunderEditor::onSize(ViewRect* newSize) {
    VSTGUI::CFrame* current = getFrame();
    if (!current) {
        if (newSize) {
            if (!isUsable(*newSize))
                return kResultFalse;
            rect = *newSize;
        }
        return kResultOk;
    }
    if (!newSize || !isUsable(*newSize))
        return kResultFalse;
    // The frame's zoom leaves the platform's own scale factor (a host's content scale) out.
    const double width = newSize->getWidth();
    const double zoom = width / (kEditorBaseWidth * current->getPlatformScaleFactor());
    if (hostSizesByZoom(hostName())) {
        if (current->getZoom() != zoom)
            current->setZoom(zoom);
        return kResultOk;
    }
    if (newSize->getWidth() == currentWindowWidth())
        return kResultFalse;
    current->setZoom(zoom);
    rect = *newSize;
    return kResultOk;
}

bool SkinthunderEditor::requestHostResize(int32_t width, int32_t height) {
    return requestResize(ViewRect(0, 0, width, height));
}

std::string SkinthunderEditor::hostName() const {
    return link_->getHostName();
}

}  // namespace skinthunder
