// The editor's side of the native VST2 deliverable: the resize request through the host's
// window size call, the host's idle call, and preset files handed to the effect by path.
//
// A VST2 host tells the editor nothing after it has resized the window, so the frame takes the
// new size right after the host's answer: in "Renoise" whenever the frame's scale differs from
// the new width / 932, in other hosts unless the frame is that wide already. The editor's
// rectangle follows, so `getRect` hands out the window's size.

#include <string>

#include "controls/PresetDisplay.h"
#include "editor/SkinthunderEditor.h"
#include "editor/WindowSizeRules.h"
#include "platform/os/DebugOutput.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/MessageProtocol.h"
#include "platform/vstgui/CFrame.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// The only host whose name changes how the window follows a resize; the name must match whole.
constexpr const char* kRenoise = "Renoise";

}  // namespace

bool SkinthunderEditor::requestHostResize(int32_t width, int32_t height) {
    const std::string host = hostName();
    os::debugOutput("Host name = " + host + " \n");
    if (!sizeWindow(width, height))
        return false;
    CFrame* current = getFrame();
    if (!current)
        return true;
    const double zoom = static_cast<double>(width) / kEditorBaseWidth;
    const bool follow = host == kRenoise ? current->getScaleFactor() != zoom : currentWindowWidth() != width;
    if (follow) {
        current->setZoom(zoom);
        rect.right = static_cast<VstInt16>(rect.left + width);
        rect.bottom = static_cast<VstInt16>(rect.top + height);
    }
    return true;
}

std::string SkinthunderEditor::hostName() const {
    return link_->getHostName();
}

void SkinthunderEditor::onIdle() {
    link_->idle();
}

// The effect reads the file and restores its state; the preset's name comes from the path.
bool SkinthunderEditor::loadPresetFile(const std::string& path) {
    if (!link_->sendBinaryMessage(command::kLoadPresetFile, path.data(), static_cast<uint32_t>(path.size())))
        return false;
    link_->sendBinaryMessage(command::kSetPresetNameFromPath, path.data(), static_cast<uint32_t>(path.size()));
    if (views_.presetDisplay)
        views_.presetDisplay->setPresetPath(path);
    return true;
}

}  // namespace skinthunder
