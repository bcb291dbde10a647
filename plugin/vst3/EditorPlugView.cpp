/*
 * Bridges the host's VST3 view calls to the editor window it owns. Open and close delegate to the
 * window and copy its frame into the base's frame field. Size calls go two ways by host name:
 * zoom-sizing hosts get the zoomed size and only change the frame's zoom, while other hosts keep a
 * stored rectangle whose width sets the zoom.
 */
#include "plugin/vst3/EditorPlugView.h"

#include <cstring>

#include "editor/WindowSizeRules.h"
#include "platform/vst3/ModuleEntry.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CVSTGUITimer.h"
#include "plugin/core/EditorToPlugin.h"

using namespace Steinberg;

namespace skinthunder {

namespace {

// Rejects rectangles with a zero or negative width or height.
bool isUsable(const ViewRect& size) {
    return size.getWidth() > 0 && size.getHeight() > 0;
}

}  // namespace

EditorPlugView::EditorPlugView(Vst::EditController* controller, std::unique_ptr<EditorToPlugin> link, ViewRect* size)
    : VSTGUIEditor(controller, size) {
    // Bitmaps named by file are looked up in the bundle's Contents/Resources.
    const std::string resources = getModuleResourcesPath();
    if (!resources.empty())
        VSTGUI::CBitmap::setResourceFolder(resources);
    // Taken before the move below, which leaves `link` empty; the window owns the object from then
    // on and this pointer serves only host-name lookups.
    link_ = link.get();
    window_ = makeEditorWindow(std::move(link), *this);
}

EditorPlugView::~EditorPlugView() {
    window_.reset();
    frame = nullptr;
}

bool PLUGIN_API EditorPlugView::open(void* parent, const VSTGUI::PlatformType& platformType) {
    const bool opened = window_->open(parent, platformType);
    frame = window_->getFrame();
    return opened;
}

void PLUGIN_API EditorPlugView::close() {
    window_->close();
    frame = nullptr;
}

tresult PLUGIN_API EditorPlugView::getSize(ViewRect* size) {
    if (!size)
        return kInvalidArgument;
    if (hostSizesByZoom(hostName())) {
        const PixelSize zoomed = zoomedWindowSize(window_->getZoom());
        size->right = zoomed.width;
        size->bottom = zoomed.height;
        return kResultOk;
    }
    *size = rect;
    return kResultOk;
}

tresult PLUGIN_API EditorPlugView::onSize(ViewRect* newSize) {
    VSTGUI::CFrame* current = window_->getFrame();
    // Before open there is no frame, so a usable rectangle is only stored for getSize.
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
    // Example: a width of twice kEditorBaseWidth gives zoom 2 at platform scale 1, and zoom 1 at
    // scale 2.
    const double zoom = width / (kEditorBaseWidth * current->getPlatformScaleFactor());
    if (hostSizesByZoom(hostName())) {
        if (current->getZoom() != zoom)
            current->setZoom(zoom);
        return kResultOk;
    }
    // An unchanged width answers kResultFalse and leaves the zoom and rect as they are.
    if (newSize->getWidth() == window_->currentWindowWidth())
        return kResultFalse;
    current->setZoom(zoom);
    rect = *newSize;
    return kResultOk;
}

VSTGUI::CMessageResult EditorPlugView::notify(VSTGUI::CBaseObject* sender, const char* message) {
    // Only the kit timer's own message ticks the window; the base still sees every message.
    if (sender == timer && message && std::strcmp(message, VSTGUI::CVSTGUITimer::kMsgTimer) == 0)
        window_->tick();
    return VSTGUIEditor::notify(sender, message);
}

bool EditorPlugView::requestWindowResize(int32_t width, int32_t height) {
    return requestResize(ViewRect(0, 0, width, height));
}

std::string EditorPlugView::hostName() const {
    return link_->getHostName();
}

}  // namespace skinthunder
