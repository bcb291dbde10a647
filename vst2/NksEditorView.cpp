/*
 * Implements the VST2 editor around the editor window. The constructor gives the plug-in link to
 * the window and keeps a raw pointer to it. open and close copy the window's frame into the base
 * class's frame pointer, and idle ticks the window. A resize request first goes to the host, and
 * the host's name then decides whether the frame zooms and the rectangle grows.
 */
#include "vst2/NksEditorView.h"

#include <string>

#include "editor/WindowSizeRules.h"
#include "platform/os/DebugOutput.h"
#include "platform/vstgui/CFrame.h"
#include "plugin/core/EditorToPlugin.h"

namespace skinthunder::nks {

namespace {

// The only host whose name changes how the window follows a resize; the name must match whole.
constexpr const char* kRenoise = "Renoise";

}  // namespace

NksEditorView::NksEditorView(AudioEffectX* effect, std::unique_ptr<EditorToPlugin> link) : AEffGUIEditor(effect) {
    // ERect's fields are top, left, bottom and right, so the base height goes in bottom and the
    // base width in right.
    rect = ERect{0, 0, static_cast<VstInt16>(kEditorBaseHeight), static_cast<VstInt16>(kEditorBaseWidth)};
    // The pointer is taken before the move. After it, the window owns the link, and link_ is valid
    // only while window_ lives.
    link_ = link.get();
    window_ = makeEditorWindow(std::move(link), *this);
}

NksEditorView::~NksEditorView() {
    // The window goes first, and frame is then cleared because the frame belonged to the window.
    window_.reset();
    frame = nullptr;
}

bool NksEditorView::open(void* parent, const VSTGUI::PlatformType& platformType) {
    const bool opened = window_->open(parent, platformType);
    frame = window_->getFrame();
    return opened;
}

void NksEditorView::close() {
    window_->close();
    frame = nullptr;
}

void NksEditorView::onIdle() {
    window_->tick();
}

bool NksEditorView::requestWindowResize(int32_t width, int32_t height) {
    const std::string host = link_->getHostName();
    os::debugOutput("Host name = " + host + " \n");
    // If the host refuses the size, false is returned and nothing changes. With no frame yet, the
    // host's answer is all that counts.
    if (!sizeWindow(width, height))
        return false;
    VSTGUI::CFrame* current = window_->getFrame();
    if (!current)
        return true;
    // Example: a width of 1398 gives a zoom of 1398 / 932 = 1.5.
    const double zoom = static_cast<double>(width) / kEditorBaseWidth;
    // Both tests are exact comparisons: a floating-point scale against the zoom, or an integer
    // width against the request.
    const bool follow =
        host == kRenoise ? current->getScaleFactor() != zoom : window_->currentWindowWidth() != width;
    if (follow) {
        current->setZoom(zoom);
        // The origin stays where it is, and the new width and height are cut to VstInt16.
        rect.right = static_cast<VstInt16>(rect.left + width);
        rect.bottom = static_cast<VstInt16>(rect.top + height);
    }
    return true;
}

}  // namespace skinthunder::nks
