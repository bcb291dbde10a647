#pragma once

// The editor base of a native VST2 plug-in whose editor is built with the GUI kit.
//
// Host side (the effect's dispatcher, AEffEditor): `getRect` hands out the editor's rectangle
// (`rect`, which the editor keeps equal to its window's size); `open` embeds the editor in the
// host's window, whose X11 window id is the pointer's value, by calling the editor's
// `open (parent, kX11EmbedWindowID)`; `isOpen` answers whether the editor holds a frame;
// `close` is the editor's own and releases the frame. `idle` (effEditIdle) does, while the
// window is open, the editor's share first (`onIdle`), then the kit's: its timers and the
// window system's events.
//
// The kit's run loop: VST2 hosts lend none. While any editor of the module exists, one
// ManualRunLoop is the kit's current run loop; each idle call of an open editor dispatches the
// descriptors that are readable and moves its clock to the real time, so timers fire at the
// rate the host idles.
//
// The editor reaches its host through the effect: edit brackets (`beginEdit`, `endEdit`), a
// window size request (`sizeWindow`) and the host's name. It is a kit object too, so that file
// selectors and timers can notify it; the effect owns it and deletes it (AudioEffect), so its
// reference count is not what ends it. Everything here runs on the host's main thread.

#include <cstdint>
#include <string>

#include "platform/vst2/AEffEditor.h"
#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/IPlatformFrame.h"
#include "platform/vstgui/VSTGUIEditorInterface.h"

class AudioEffectX;

namespace VSTGUI {

class AEffGUIEditor : public AEffEditor, public VSTGUIEditorInterface, public CBaseObject {
public:
    // `effect` may be null (an editor without a plug-in); it must outlive the editor.
    explicit AEffGUIEditor(AudioEffectX* effect);
    ~AEffGUIEditor() override;

    //--- What an editor implements
    // Builds the window: creates `frame` and opens it in `parent`. True on success.
    virtual bool open(void* parent, const PlatformType& platformType) = 0;
    // (`close`, AEffEditor's: tears the window down and releases `frame`.)
    // The editor's own work of an idle call while its window is open.
    virtual void onIdle() {}

    //--- AEffEditor
    bool getRect(ERect** out) override;
    bool open(void* ptr) final;
    bool isOpen() override { return frame != nullptr; }
    void idle() final;

    //--- VSTGUIEditorInterface: a control's edit brackets, for the host's automation.
    void beginEdit(int32_t index) override;
    void endEdit(int32_t index) override;

    //--- The host, through the effect
    // Asks the host to resize the window; true when it did.
    bool sizeWindow(int32_t width, int32_t height);
    // The host's vendor and product texts, each empty when the host tells none.
    std::string getHostVendor() const;
    std::string getHostProduct() const;
    AudioEffectX* getEffectX() const { return effectX; }

protected:
    ERect rect{};

private:
    AudioEffectX* effectX;
};

}  // namespace VSTGUI
