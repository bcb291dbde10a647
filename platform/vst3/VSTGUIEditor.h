#pragma once

// The editor view base of a VST3 plug-in whose editor is built with the GUI kit.
//
// Host side (IPlugView): the view embeds into an X11 parent ("X11EmbedWindowID", the only
// platform type it takes). `attached` calls the editor's `open`; when that succeeds the view
// takes the size of the editor's frame as its own, asks the host frame to resize to it and
// starts the 100 ms kit timer. `removed` stops the timer and calls `close`. The view answers
// `canResize`, `checkSizeConstraint` and `onFocus` with kResultFalse: it changes size only when
// it asks the host (`requestResize`). `onSize` takes a new size (and resizes the frame);
// `onKeyDown`/`onKeyUp` hand the host's keys to the frame; `setContentScaleFactor`
// (IPlugViewContentScaleSupport) becomes the frame's platform scale factor.
//
// Calls in a wrong order are answered, never followed: a second `attached` without `removed`,
// `removed` without `attached`, an unsupported platform type, a null parent and an empty or
// negative size answer kResultFalse and change nothing.
//
// Run loop: the view offers the run loop of the frame the host gives it (`setFrame`) to the
// module, and while it is attached the kit's timers and descriptors run on the host's run loop
// (KitRunLoop.h). Clearing the frame withdraws that offer: whatever was registered moves to a
// run loop the host offered elsewhere, or waits until one is offered again.
//
// The controller gets a reference for the view's life (EditorView). Everything here runs on
// the host's main thread.

#include "platform/vst3/HostRunLoop.h"
#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/IPlatformFrame.h"
#include "platform/vstgui/VSTGUIEditorInterface.h"

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace VSTGUI {
class CVSTGUITimer;
}

namespace Steinberg {
namespace Vst {

class VSTGUIEditor : public EditorView,
                     public VSTGUI::VSTGUIEditorInterface,
                     public VSTGUI::CBaseObject,
                     public IPlugViewContentScaleSupport
{
public:
	/** The kit timer's interval. */
	static constexpr uint32 kTimerIntervalMs = 100;

	VSTGUIEditor (EditController* controller, ViewRect* size = nullptr);
	~VSTGUIEditor () override;

	//--- What an editor implements
	/** Builds the window: creates `frame` and opens it in `parent`. True on success. */
	virtual bool PLUGIN_API open (void* parent, const VSTGUI::PlatformType& platformType) = 0;
	/** Tears the window down; called when the host removes the view (only after a successful
	 *  `open`). */
	virtual void PLUGIN_API close () = 0;

	/** Asks the host frame to resize the view to `newSize`; false without a host frame or when
	 *  the host refuses. The host answers with `onSize` (before or after this returns). */
	bool requestResize (const ViewRect& newSize);
	IPlugFrame* getPlugFrame () const { return plugFrame; }
	bool isOpen () const { return systemWindow != nullptr; }
	VSTGUI::CVSTGUITimer* getTimer () const { return timer; }
	float getContentScaleFactor () const { return contentScale; }

	//--- IPlugView
	tresult PLUGIN_API isPlatformTypeSupported (FIDString type) SMTG_OVERRIDE;
	tresult PLUGIN_API attached (void* parent, FIDString type) SMTG_OVERRIDE;
	tresult PLUGIN_API removed () SMTG_OVERRIDE;
	tresult PLUGIN_API onSize (ViewRect* newSize) SMTG_OVERRIDE;
	tresult PLUGIN_API onKeyDown (char16 key, int16 keyCode, int16 modifiers) SMTG_OVERRIDE;
	tresult PLUGIN_API onKeyUp (char16 key, int16 keyCode, int16 modifiers) SMTG_OVERRIDE;
	tresult PLUGIN_API onFocus (TBool state) SMTG_OVERRIDE;
	tresult PLUGIN_API setFrame (IPlugFrame* frame) SMTG_OVERRIDE;
	tresult PLUGIN_API canResize () SMTG_OVERRIDE;
	tresult PLUGIN_API checkSizeConstraint (ViewRect* rect) SMTG_OVERRIDE;

	//--- IPlugViewContentScaleSupport
	tresult PLUGIN_API setContentScaleFactor (ScaleFactor factor) SMTG_OVERRIDE;

	//--- CBaseObject: the timer's tick lets a visible frame redraw what is dirty.
	VSTGUI::CMessageResult notify (VSTGUI::CBaseObject* sender, const char* message) override;

	OBJ_METHODS (VSTGUIEditor, EditorView)
	DEFINE_INTERFACES
	DEF_INTERFACE (IPlugViewContentScaleSupport)
	END_DEFINE_INTERFACES (EditorView)
	REFCOUNT_METHODS (EditorView)

protected:
	/** True for a size a view can take (both sides above 0). */
	static bool isUsableSize (const ViewRect* size);

	VSTGUI::CVSTGUITimer* timer = nullptr;

private:
	HostRunLoopOffer runLoopOffer;
	float contentScale = 1.f;
	bool kitRunLoopHeld = false;
};

}  // namespace Vst
}  // namespace Steinberg
