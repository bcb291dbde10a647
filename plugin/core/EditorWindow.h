#pragma once

// The editor's window as a plug-in format's view sees it: the view (the VST3 view in
// plugin/vst3/, the native VST2 editor in vst2/) owns one, opens it into the host's window,
// ticks it, hands its frame the host's keys and scale, and closes it; the window asks the view
// for new sizes (`EditorWindowHost`). The editor itself knows no format.
//
// `makeEditorWindow` is defined by the editor's library, which every deliverable links; the
// formats' views call it, so no format includes the editor's class. Main thread only.

#include <cstdint>
#include <memory>

namespace VSTGUI {
class CFrame;
enum class PlatformType;
}  // namespace VSTGUI

namespace skinthunder {

class EditorToPlugin;
class EditorWindowHost;

class EditorWindow {
public:
    virtual ~EditorWindow() = default;

    // Builds the window in `parent` (a platform window, or none with the offscreen type) and
    // connects to the plug-in. False, with nothing left behind, when the platform cannot make it.
    virtual bool open(void* parent, const VSTGUI::PlatformType& platformType) = 0;
    // Writes the window's settings, disconnects and releases the window; nothing when closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The window's frame while it is open, else null.
    virtual VSTGUI::CFrame* getFrame() const = 0;

    // The view's periodic tick (its timer, or the host's idle call): the plug-in's reports and
    // what a running folder scan of the sample browser found.
    virtual void tick() = 0;

    // The zoom factor the window keeps (0.75 to 2.0); `setZoom` asks the host for the new size.
    virtual double getZoom() const = 0;
    virtual void setZoom(double zoom) = 0;
    // The window's size in pixels now (the frame's base size times its scale factor; 0 closed).
    virtual int32_t currentWindowWidth() const = 0;
};

// Makes the editor over `link` (never null); `host` must outlive it.
std::unique_ptr<EditorWindow> makeEditorWindow(std::unique_ptr<EditorToPlugin> link, EditorWindowHost& host);

}  // namespace skinthunder
