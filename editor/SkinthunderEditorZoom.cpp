// Zoom and the resize grip: the window's size in pixels is the base size 932 x 576 times the
// zoom factor; the host is asked for every new size and the zoom changes only when it agrees.

#include <cmath>

#include "editor/SettingsView2.h"
#include "editor/SkinthunderEditor.h"
#include "editor/WindowSizeRules.h"
#include "platform/vstgui/CFrame.h"

using namespace VSTGUI;

namespace skinthunder {

void SkinthunderEditor::setZoom(double zoom) {
    if (!getFrame() || !std::isfinite(zoom) || zoom < kEditorMinZoom || zoom > kEditorMaxZoom)
        return;
    const PixelSize size = zoomedWindowSize(zoom);
    if (requestHostResize(size.width, size.height))
        zoom_ = zoom;
    refreshSettingsView();
}

void SkinthunderEditor::constrainResize(const CPoint& corner) {
    const CFrame* current = getFrame();
    const double scale = current ? current->getScaleFactor() : 1.0;
    const PixelSize size = constrainedWindowSize(scale, corner.x, corner.y);
    if (size.width == currentWindowWidth() || size.height == currentWindowHeight())
        return;
    if (requestHostResize(size.width, size.height)) {
        zoom_ = static_cast<double>(size.width) / kEditorBaseWidth;
        refreshSettingsView();
    }
}

void SkinthunderEditor::refreshSettingsView() {
    if (views_.settingsView)
        views_.settingsView->refreshSettingsView();
}

bool SkinthunderEditor::requestHostResize(int32_t width, int32_t height) {
    return host_ && host_->requestWindowResize(width, height);
}

int32_t SkinthunderEditor::currentWindowWidth() const {
    const CFrame* current = getFrame();
    return current ? static_cast<int32_t>(current->getWidth() * current->getScaleFactor()) : 0;
}

int32_t SkinthunderEditor::currentWindowHeight() const {
    const CFrame* current = getFrame();
    return current ? static_cast<int32_t>(current->getHeight() * current->getScaleFactor()) : 0;
}

}  // namespace skinthunder
