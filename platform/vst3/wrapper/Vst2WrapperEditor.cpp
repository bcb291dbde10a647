/*
 * Embeds the controller's editor view into the host's X11 window and passes resizes between the
 * two. getRect makes the view on first need and reports its current size; open checks X11
 * embedding, gives the view a Frame and attaches it; close removes it, unhooks the Frame and drops
 * the view, so the next open starts from a fresh one. The Frame holds a plain back pointer to the
 * editor, which is cleared whenever the view is let go.
 */
#include "platform/vst3/wrapper/Vst2WrapperEditor.h"

#include "platform/vst2/AudioEffectX.h"

#include <algorithm>
#include <limits>

namespace Steinberg
{
namespace Vst
{

// What the view sees of its host window.
class Vst2WrapperEditor::Frame final : public FObject, public IPlugFrame
{
public:
    explicit Frame(Vst2WrapperEditor* editor) : editor(editor) {}
    // After a close or a failed open the view may still hold the frame; with a null editor its
    // resize requests get kResultFalse and run-loop queries fall through.
    void detach() { editor = nullptr; }

    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) SMTG_OVERRIDE
    {
        return editor ? editor->resizeView(view, newSize) : kResultFalse;
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) SMTG_OVERRIDE
    {
        // The run loop asked for is the plug-in's shared one, so the view's timers run on the
        // host's idle calls.
        if (editor && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
            return editor->plugin.runLoop()->queryInterface(iid, obj);
        QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
        return FObject::queryInterface(iid, obj);
    }
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return FObject::addRef(); }
    uint32 PLUGIN_API release() SMTG_OVERRIDE { return FObject::release(); }

private:
    Vst2WrapperEditor* editor;
};

Vst2WrapperEditor::Vst2WrapperEditor(::AudioEffect* effect, WrappedPlugin& plugin) : AEffEditor(effect), plugin(plugin)
{
}

Vst2WrapperEditor::~Vst2WrapperEditor()
{
    // Closing first removes the view from the window before the reference is dropped.
    close();
    view = nullptr;
}

bool Vst2WrapperEditor::ensureView()
{
    if (!view)
        view = owned(plugin.createView());
    return view != nullptr;
}

void Vst2WrapperEditor::takeSize(const ViewRect& size)
{
    // ERect has 16-bit fields: a width of 40000 is stored as 32767.
    const auto clamp16 = [](int32 v)
    {
        return static_cast<VstInt16>(
            std::clamp<int32>(v, std::numeric_limits<VstInt16>::min(), std::numeric_limits<VstInt16>::max()));
    };
    rect = ERect{clamp16(size.top), clamp16(size.left), clamp16(size.bottom), clamp16(size.right)};
}

bool Vst2WrapperEditor::getRect(ERect** out)
{
    if (!ensureView())
        return false;
    ViewRect size{};
    // The size is read from the view on each call, so a resize the view made itself is reported.
    if (view->getSize(&size) != kResultOk)
        return false;
    takeSize(size);
    *out = &rect;
    return true;
}

bool Vst2WrapperEditor::open(void* window)
{
    if (isOpen() || !window || !ensureView())
        return false;
    if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
        return false;
    frame = owned(new Frame(this));
    view->setFrame(frame);
    // On a failed attach the frame is taken back from the view and detached, leaving the editor
    // closed.
    if (view->attached(window, kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        view->setFrame(nullptr);
        frame->detach();
        frame = nullptr;
        return false;
    }
    AEffEditor::open(window);
    return true;
}

void Vst2WrapperEditor::close()
{
    if (!isOpen())
        return;
    AEffEditor::close();
    if (view)
    {
        // removed() comes before the frame is taken away.
        view->removed();
        view->setFrame(nullptr);
    }
    if (frame)
        frame->detach();
    frame = nullptr;
    // A new window gets a new view.
    view = nullptr;
}

void Vst2WrapperEditor::idle()
{
    plugin.idle();
}

bool Vst2WrapperEditor::onKeyDown(VstKeyCode& key)
{
    return view && view->onKeyDown(static_cast<char16>(key.character), 0, key.modifier) == kResultTrue;
}

bool Vst2WrapperEditor::onKeyUp(VstKeyCode& key)
{
    return view && view->onKeyUp(static_cast<char16>(key.character), 0, key.modifier) == kResultTrue;
}

tresult Vst2WrapperEditor::resizeView(IPlugView* resized, ViewRect* newSize)
{
    // A request from a view other than the current one, a null size or an editor without an effect
    // is refused.
    if (!newSize || resized != view || !effect)
        return kInvalidArgument;
    auto* host = static_cast<::AudioEffectX*>(effect);
    // If the host will not resize its window, the view keeps its old size and rect is unchanged.
    if (!host->sizeWindow(newSize->getWidth(), newSize->getHeight()))
        return kResultFalse;
    takeSize(*newSize);
    view->onSize(newSize);
    return kResultOk;
}

}  // namespace Vst
}  // namespace Steinberg
