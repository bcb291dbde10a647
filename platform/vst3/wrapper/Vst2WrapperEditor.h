#pragma once

// The VST2 editor of a wrapped VST3 plug-in: the controller's view for "editor", embedded into
// the host's window as an X11 child window.
//
// The host asks for the rectangle (the view is made then if it does not exist yet), opens the
// editor with its window id, idles it and closes it. The view gets a frame of ours: a resize the
// view asks for becomes the host's audioMasterSizeWindow, and the frame answers the module's
// shared run loop, so the view's timers and X connection run on the host's idle calls.

#include "platform/vst2/AEffEditor.h"
#include "platform/vst3/wrapper/WrappedPlugin.h"

#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg
{
namespace Vst
{

class Vst2WrapperEditor final : public ::AEffEditor
{
public:
    Vst2WrapperEditor(::AudioEffect* effect, WrappedPlugin& plugin);
    ~Vst2WrapperEditor() override;

    bool getRect(ERect** rect) override;
    bool open(void* window) override;
    void close() override;
    void idle() override;
    bool onKeyDown(VstKeyCode& key) override;
    bool onKeyUp(VstKeyCode& key) override;

    /** From the frame: the view asks for a new size. */
    tresult resizeView(IPlugView* view, ViewRect* newSize);

private:
    class Frame;

    bool ensureView();
    void takeSize(const ViewRect& size);

    WrappedPlugin& plugin;
    IPtr<IPlugView> view;
    IPtr<Frame> frame;
    ERect rect{0, 0, 0, 0};
};

}  // namespace Vst
}  // namespace Steinberg
