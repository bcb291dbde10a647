/*
 * Hosts the GUI kit's frame in a VST3 editor view on an X11 parent window. attached takes a use of
 * the kit run loop before opening the frame and sizes the host window from the frame's view size
 * times its scale factor. It then starts an idle timer. removed undoes this in reverse, and the
 * destructor covers the case where removed never ran. Host key events become the kit's key codes,
 * and host pixel sizes are divided by the scale factor before they reach the frame.
 */
#include "platform/vst3/VSTGUIEditor.h"

#include "platform/vst3/KitRunLoop.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CVSTGUITimer.h"

#include <cmath>
#include <cstring>

namespace Steinberg {
namespace Vst {
namespace {

// The host's virtual key codes (VirtualKeyCodes of the SDK's keycodes.h, which the Debian
// subset does not ship) number the keys as the kit's VirtualKey does, from KEY_BACK = 1 to
// KEY_EQUALS = 57; the codes after those (media keys, F13 and up) have no kit key.
constexpr int16 kLastSharedKeyCode = VSTGUI::VKEY_EQUALS;
// The host's KeyModifier bits (shift 1, alternate 2, command 4, control 8) are the kit's.
constexpr int16 kModifierBits =
    VSTGUI::MODIFIER_SHIFT | VSTGUI::MODIFIER_ALTERNATE | VSTGUI::MODIFIER_COMMAND | VSTGUI::MODIFIER_CONTROL;
// Content scale factors outside this range are refused.
constexpr float kMinimumScale = 0.25f;
constexpr float kMaximumScale = 8.f;

// Sets a character only for printable, non-surrogate units and a virtual key only for codes both
// sides share. It returns false when neither is set, so the key is reported unhandled; for
// example, key 0 with keyCode 60 gives false.
bool translateKey (char16 key, int16 keyCode, int16 modifiers, VSTGUI::VstKeyCode& out)
{
	out = VSTGUI::VstKeyCode ();
	// A lone UTF-16 surrogate is half a character: nothing to type.
	if (key >= 0x20 && key != 0x7f && (key < 0xd800 || key > 0xdfff))
		out.character = key;
	if (keyCode >= 1 && keyCode <= kLastSharedKeyCode)
		out.virt = static_cast<uint8_t> (keyCode);
	out.modifier = static_cast<uint8_t> (modifiers & kModifierBits);
	return out.character != 0 || out.virt != 0;
}

}  // namespace

VSTGUIEditor::VSTGUIEditor (EditController* controller, ViewRect* size) : EditorView (controller, size)
{
	// Created stopped; attached starts it and removed stops it.
	timer = new VSTGUI::CVSTGUITimer (this, kTimerIntervalMs, false);
}

VSTGUIEditor::~VSTGUIEditor ()
{
	// Stopped and its reference dropped before the editor goes, so no tick reaches a destroyed
	// editor.
	timer->stop ();
	timer->forget ();
	if (kitRunLoopHeld)
		KitRunLoop::release ();
}

bool VSTGUIEditor::isUsableSize (const ViewRect* size)
{
	return size && size->getWidth () > 0 && size->getHeight () > 0;
}

tresult PLUGIN_API VSTGUIEditor::isPlatformTypeSupported (FIDString type)
{
	return type && std::strcmp (type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::attached (void* parent, FIDString type)
{
	// Refuses a second attach while one is open, a null parent, or any platform type other than an
	// X11 embed window.
	if (systemWindow || !parent || isPlatformTypeSupported (type) != kResultTrue)
		return kResultFalse;
	KitRunLoop::acquire ();
	kitRunLoopHeld = true;
	systemWindow = parent;
	if (!open (parent, VSTGUI::PlatformType::kX11EmbedWindowID))
	{
		systemWindow = nullptr;
		KitRunLoop::release ();
		kitRunLoopHeld = false;
		return kResultFalse;
	}
	if (frame)
	{
		// Applies a scale factor the host set before the frame existed.
		if (contentScale != 1.f)
			frame->platformScaleFactorChanged (contentScale);
		const double scale = frame->getScaleFactor ();
		const VSTGUI::CRect& base = frame->getViewSize ();
		// Host sizes are in pixels: a 400 x 300 view at scale 1.5 gives 600 x 450.
		const ViewRect size (0, 0, static_cast<int32> (std::lround (base.getWidth () * scale)),
		                     static_cast<int32> (std::lround (base.getHeight () * scale)));
		rect = size;
		requestResize (size);
	}
	timer->start ();
	attachedToParent ();
	return kResultOk;
}

tresult PLUGIN_API VSTGUIEditor::removed ()
{
	if (!systemWindow)
		return kResultFalse;
	// Ticks stop before the frame closes, so idle never runs on a closing frame.
	timer->stop ();
	close ();
	systemWindow = nullptr;
	removedFromParent ();
	if (kitRunLoopHeld)
	{
		KitRunLoop::release ();
		kitRunLoopHeld = false;
	}
	return kResultOk;
}

tresult PLUGIN_API VSTGUIEditor::onSize (ViewRect* newSize)
{
	if (!newSize)
		return kInvalidArgument;
	if (!isUsableSize (newSize))
		return kResultFalse;
	rect = *newSize;
	if (frame)
	{
		const double scale = frame->getScaleFactor ();
		// The reverse of attached: 600 x 450 pixels at scale 1.5 sets the frame to 400 x 300.
		frame->setSize (newSize->getWidth () / scale, newSize->getHeight () / scale);
	}
	return kResultTrue;
}

tresult PLUGIN_API VSTGUIEditor::onKeyDown (char16 key, int16 keyCode, int16 modifiers)
{
	VSTGUI::VstKeyCode code;
	if (!frame || !translateKey (key, keyCode, modifiers, code))
		return kResultFalse;
	return frame->platformOnKeyDown (code) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onKeyUp (char16 key, int16 keyCode, int16 modifiers)
{
	VSTGUI::VstKeyCode code;
	if (!frame || !translateKey (key, keyCode, modifiers, code))
		return kResultFalse;
	return frame->platformOnKeyUp (code) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::onFocus (TBool)
{
	return kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::setFrame (IPlugFrame* newFrame)
{
	runLoopOffer.offer (newFrame);
	return EditorView::setFrame (newFrame);
}

tresult PLUGIN_API VSTGUIEditor::canResize ()
{
	return kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::checkSizeConstraint (ViewRect*)
{
	return kResultFalse;
}

tresult PLUGIN_API VSTGUIEditor::setContentScaleFactor (ScaleFactor factor)
{
	// The negated range test also refuses NaN, which fails every comparison.
	if (!(factor >= kMinimumScale && factor <= kMaximumScale))
		return kResultFalse;
	// Kept even while closed; attached applies it once the frame is open.
	contentScale = factor;
	if (frame && isOpen ())
	{
		frame->platformScaleFactorChanged (factor);
		const double scale = frame->getScaleFactor ();
		const VSTGUI::CRect& base = frame->getViewSize ();
		requestResize (ViewRect (0, 0, static_cast<int32> (std::lround (base.getWidth () * scale)),
		                         static_cast<int32> (std::lround (base.getHeight () * scale))));
	}
	return kResultTrue;
}

bool VSTGUIEditor::requestResize (const ViewRect& newSize)
{
	if (!plugFrame || !isUsableSize (&newSize))
		return false;
	ViewRect size = newSize;
	return plugFrame->resizeView (this, &size) == kResultTrue;
}

VSTGUI::CMessageResult VSTGUIEditor::notify (VSTGUI::CBaseObject* sender, const char* message)
{
	if (sender == timer && message && std::strcmp (message, VSTGUI::CVSTGUITimer::kMsgTimer) == 0)
	{
		// Timer ticks only idle a frame that exists and is visible; other notifications go to the
		// base class.
		if (frame && frame->isVisible ())
			frame->idle ();
		return VSTGUI::kMessageNotified;
	}
	return CBaseObject::notify (sender, message);
}

}  // namespace Vst
}  // namespace Steinberg
