#pragma once

// The editor's VST3 view: the view base over the GUI kit (attach and remove, the kit timer,
// keys, content scale), owning the editor's window (`EditorWindow`) and answering the hosts'
// size calls for it.
//
// Most hosts size the view by its rectangle: `getSize` answers it, and `onSize` takes a new
// width as a new zoom (width / 932). Hosts that size plug-in windows by the zoom themselves
// (names containing "ableton", "renoise" or "AudioPluginServer64", any case) get the zoomed size
// from `getSize`, and `onSize` only zooms the frame. The window's resize requests (zoom, the
// resize grip) go to the host's plug frame. Bitmaps named by file are looked up in the
// bundle's Contents/Resources. Main thread only.

#include <memory>
#include <string>

#include "platform/vst3/VSTGUIEditor.h"
#include "plugin/core/EditorWindow.h"
#include "plugin/core/EditorWindowHost.h"

namespace skinthunder {

class EditorPlugView : public Steinberg::Vst::VSTGUIEditor, public EditorWindowHost {
public:
    // `link` is the editor's way to the plug-in (never null); `size` the initial rectangle.
    EditorPlugView(Steinberg::Vst::EditController* controller, std::unique_ptr<EditorToPlugin> link,
                   Steinberg::ViewRect* size);
    ~EditorPlugView() override;

    EditorWindow& window() const {
        return *window_;
    }

    //--- VSTGUIEditor
    bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& platformType) override;
    void PLUGIN_API close() override;

    //--- IPlugView: the hosts' size rules
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;

    //--- The kit timer: the window's tick, then the frame's redraw
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, const char* message) override;

    //--- EditorWindowHost
    bool requestWindowResize(int32_t width, int32_t height) override;

private:
    std::string hostName() const;

    EditorToPlugin* link_ = nullptr;  // the window's, which owns it
    std::unique_ptr<EditorWindow> window_;
};

}  // namespace skinthunder
