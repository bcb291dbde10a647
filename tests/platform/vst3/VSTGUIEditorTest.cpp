// The editor view base with an editor of the GUI kit, attached into a real X11 window by the
// headless host under Xvfb: the frame embedded and drawn, clicks and typing through the X
// server, the 100 ms timer on the host's run loop, sizes, keys and scale from the host, and
// every call made in a wrong order.

#include "platform/vst3/HostRunLoop.h"
#include "platform/vst3/KitRunLoop.h"
#include "platform/vst3/VSTGUIEditor.h"
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CTextEdit.h"
#include "platform/vstgui/CVSTGUITimer.h"
#include "platform/vstgui/IKeyboardHook.h"
#include "tools/vst3host/EditorWindow.h"
#include "tools/vst3host/HostContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using namespace VSTGUI;
using skinthunder::vst3host::EditorWindow;
using skinthunder::vst3host::HostContext;
using skinthunder::vst3host::Screenshot;

// The frame's size in pixels. The host window is expected to match it, and the scale test checks
// it doubled to 480 x 300.
constexpr int kWidth = 240;
constexpr int kHeight = 150;
// Colours are compared as 0xRRGGBB after masking off each screenshot pixel's top byte. These must
// stay equal to the CColor values that TestEditor::open sets.
constexpr uint32_t kBackground = 0x285aa0;  // (40, 90, 160)
constexpr uint32_t kBoxFill = 0xffffff;
constexpr uint32_t kCheckMark = 0xc81e1e;  // (200, 30, 30)
// Frame coordinates of the two views; kEditView also bounds the light-pixel count used to see
// typed text.
const CRect kBoxView (20, 20, 60, 60);
const CRect kEditView (20, 80, 220, 110);

// An editor of the kit as a plug-in writes one: a frame with a background, a check box and a
// text edit, and a keyboard hook that records the keys it sees.
class TestEditor : public Vst::VSTGUIEditor, public IKeyboardHook
{
public:
	explicit TestEditor (Vst::EditController* controller) : VSTGUIEditor (controller, nullptr) {}

	// Counts every call, refused ones included, so a test can tell whether an attach reached open.
	// openSucceeds lets a test make open fail before any frame is built.
	bool PLUGIN_API open (void* parent, const PlatformType& type) override
	{
		++opens;
		if (!openSucceeds)
			return false;
		frame = new CFrame (CRect (0, 0, kWidth, kHeight), this);
		frame->setBackgroundColor (CColor (40, 90, 160));
		check = new CCheckBox (kBoxView);
		check->setBoxFillColor (CColor (255, 255, 255));
		check->setCheckMarkColor (CColor (200, 30, 30));
		edit = new CTextEdit (kEditView, nullptr, -1, "");
		frame->addView (check);
		frame->addView (edit);
		frame->registerKeyboardHook (this);
		// On a failed open the new frame is released with forget and the pointer cleared, so close
		// and the tests find no frame left behind.
		if (!frame->open (parent, type))
		{
			frame->forget ();
			frame = nullptr;
			return false;
		}
		return true;
	}

	// Counts every call, even with no frame. The hook is unregistered before the frame closes, and
	// check and edit are cleared along with the frame that was given them, so no test touches them
	// after close.
	void PLUGIN_API close () override
	{
		++closes;
		if (frame)
		{
			frame->unregisterKeyboardHook (this);
			frame->close ();
			frame = nullptr;
			check = nullptr;
			edit = nullptr;
		}
	}

	// Counts only notifications sent by the editor's own timer. Every message still goes on to the
	// base, so its handling is unchanged.
	CMessageResult notify (CBaseObject* sender, const char* message) override
	{
		if (sender == timer)
			++ticks;
		return VSTGUIEditor::notify (sender, message);
	}

	// Records every key it sees. It returns 1 (taken) only while hookTakesKeys is set; -1 reports
	// the key as not taken.
	int32_t onKeyDown (const VstKeyCode& code, CFrame*) override
	{
		hookedKeys.push_back (code);
		return hookTakesKeys ? 1 : -1;
	}
	int32_t onKeyUp (const VstKeyCode&, CFrame*) override { return -1; }

	CFrame* getKitFrame () const { return frame; }

	bool openSucceeds = true;
	bool hookTakesKeys = false;
	// opens and closes count calls to open and close, whatever their result.
	int opens = 0;
	int closes = 0;
	int ticks = 0;
	std::vector<VstKeyCode> hookedKeys;
	CCheckBox* check = nullptr;
	CTextEdit* edit = nullptr;
};

// A controller, a host context with its run loop (or another host's, for a second editor of
// the same host), and an editor view of our own.
struct Host
{
	// Either builds a fresh HostContext, offering a run loop or not as asked, or reuses another
	// Host's context so that two editors share one run loop. The editor keeps the controller it is
	// given.
	explicit Host (bool contextOffersRunLoop = true, std::shared_ptr<HostContext> sharedContext = nullptr)
	{
		HostContext::Options options;
		options.offerRunLoop = contextOffersRunLoop;
		context = sharedContext ? sharedContext : std::make_shared<HostContext> (options);
		controller = owned (new Vst::EditController);
		editor = owned (new TestEditor (controller));
		// What the factory or the controller's initialize would have offered.
		contextOffer.offer (context->unknown ());
	}

	// The window goes first, so the view is removed before the editor and the offer are dropped.
	// Only the last Host holding the context checks that no event handler or timer is left on its
	// run loop, because a shared context may still serve another editor.
	~Host ()
	{
		window.reset ();
		editor = nullptr;
		contextOffer.withdraw ();
		if (context.use_count () == 1)
		{
			EXPECT_EQ (context->runLoop ().eventHandlerCount (), 0u);
			EXPECT_EQ (context->runLoop ().timerCount (), 0u);
		}
	}

	// Opens a host window on the editor and pumps 50 ms of events so the frame is mapped and drawn
	// before a test looks. On failure it records the error and returns false.
	bool open (EditorWindow::Options options = {})
	{
		std::string error;
		window = EditorWindow::open (editor, context->runLoop (), options, error);
		EXPECT_TRUE (window) << error;
		if (window)
			window->pump (50);
		return window != nullptr;
	}

	// Takes a full screenshot for each call and returns one pixel as 0xRRGGBB.
	uint32_t colourAt (int x, int y)
	{
		Screenshot image;
		std::string error;
		EXPECT_TRUE (window->screenshot (image, error)) << error;
		return image.at (x, y) & 0xffffff;
	}

	std::shared_ptr<HostContext> context;
	IPtr<Vst::EditController> controller;
	IPtr<TestEditor> editor;
	HostRunLoopOffer contextOffer;
	std::unique_ptr<EditorWindow> window;
};

// How many pixels of a rectangle of the screenshot a test holds for.
template <class Test>
int countPixels (const Screenshot& image, const CRect& area, Test test)
{
	// Counts over the half-open rectangle, left to right-1 and top to bottom-1. For example,
	// kBoxView covers 40 x 40 = 1600 pixels.
	int count = 0;
	for (int y = static_cast<int> (area.top); y < static_cast<int> (area.bottom); ++y)
		for (int x = static_cast<int> (area.left); x < static_cast<int> (area.right); ++x)
			count += test (image.at (x, y) & 0xffffff);
	return count;
}

int countColour (const Screenshot& image, const CRect& area, uint32_t colour)
{
	return countPixels (image, area, [colour] (uint32_t pixel) { return pixel == colour; });
}

// Light pixels: the text edit draws its text light on black.
int countLight (const Screenshot& image, const CRect& area)
{
	return countPixels (image, area, [] (uint32_t pixel) {
		// A pixel is light when its three channels sum to more than 384. White (765) counts; the
		// background (40+90+160 = 290) does not.
		return ((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff) > 3 * 128;
	});
}

CPoint boxCentre (const TestEditor& editor)
{
	// Uses the check box's own box rectangle rather than kBoxView, so clicks and colour checks aim
	// at what the box draws.
	return editor.check->getBoxRect ().getCenter ();
}

TEST (VSTGUIEditorTest, AttachedIntoAnX11ParentItShowsTheKitFrameAtTheFramesSize)
{
	Host host;
	// The kit's run loop is expected to exist only while an editor is attached; this test checks
	// that before the attach, during it and after it.
	EXPECT_FALSE (KitRunLoop::isInstalled ());
	ASSERT_TRUE (host.open ());
	TestEditor& editor = *host.editor;
	EXPECT_EQ (editor.opens, 1);
	EXPECT_TRUE (editor.isOpen ());
	EXPECT_TRUE (KitRunLoop::isInstalled ());
	EXPECT_EQ (host.window->width (), kWidth);
	EXPECT_EQ (host.window->height (), kHeight);
	ViewRect size;
	ASSERT_EQ (editor.getSize (&size), kResultTrue);
	EXPECT_EQ (size.getWidth (), kWidth);
	EXPECT_EQ (size.getHeight (), kHeight);
	// The frame's descriptor reached the host's run loop, beside the host's own.
	EXPECT_EQ (host.context->runLoop ().eventHandlerCount (), 2u);

	// (200, 30) lies right of the box and above the edit, so only background shows there. The
	// bottom-right pixel shows that the frame fills the whole window.
	EXPECT_EQ (host.colourAt (200, 30), kBackground);
	EXPECT_EQ (host.colourAt (kWidth - 1, kHeight - 1), kBackground);
	const CPoint box = boxCentre (editor);
	EXPECT_EQ (host.colourAt (static_cast<int> (box.x), static_cast<int> (box.y)), kBoxFill);

	// Resetting the window removes the view, which is expected to close the editor once, uninstall
	// the kit run loop and take the frame's descriptor off the host's loop.
	host.window.reset ();
	EXPECT_EQ (editor.closes, 1);
	EXPECT_FALSE (editor.isOpen ());
	EXPECT_FALSE (KitRunLoop::isInstalled ());
	EXPECT_EQ (host.context->runLoop ().eventHandlerCount (), 0u);
}

TEST (VSTGUIEditorTest, ClicksAndTypingThroughTheXServerReachTheKitViews)
{
	Host host;
	ASSERT_TRUE (host.open ());
	TestEditor& editor = *host.editor;
	const CRect box = editor.check->getBoxRect ();
	Screenshot image;
	std::string error;

	ASSERT_TRUE (host.window->click (static_cast<int> (box.getCenter ().x), static_cast<int> (box.getCenter ().y)));
	EXPECT_TRUE (editor.check->isChecked ());
	ASSERT_TRUE (host.window->screenshot (image, error)) << error;
	// More than 20 tick-coloured pixels inside the box means the mark was drawn, without fixing
	// its exact shape.
	EXPECT_GT (countColour (image, box, kCheckMark), 20) << "the tick is drawn";

	// Pumping 450 ms between the two clicks keeps the second click from counting as a double
	// click.
	host.window->pump (450);  // not a double click
	ASSERT_TRUE (host.window->click (static_cast<int> (box.getCenter ().x), static_cast<int> (box.getCenter ().y)));
	EXPECT_FALSE (editor.check->isChecked ());
	ASSERT_TRUE (host.window->screenshot (image, error)) << error;
	EXPECT_EQ (countColour (image, box, kCheckMark), 0);

	const int textPixelsBefore = countLight (image, kEditView);
	// (100, 95) lies inside kEditView (20..220 by 80..110), so this click starts editing.
	ASSERT_TRUE (host.window->click (100, 95));
	EXPECT_TRUE (editor.edit->isEditing ());
	// UTF-8 text with two two-byte letters. BackSpace then removes the final 'd', and Return ends
	// editing with the text kept.
	ASSERT_TRUE (host.window->type ("H\xC3\xA9llo w\xC3\xB6rld"));
	ASSERT_TRUE (host.window->key ("BackSpace"));
	ASSERT_TRUE (host.window->key ("Return"));
	EXPECT_FALSE (editor.edit->isEditing ());
	EXPECT_EQ (editor.edit->getText (), "H\xC3\xA9llo w\xC3\xB6rl");
	ASSERT_TRUE (host.window->screenshot (image, error)) << error;
	// More than 30 extra light pixels in the edit area means the text was drawn; the background
	// check shows that nothing outside it changed.
	EXPECT_GT (countLight (image, kEditView), textPixelsBefore + 30) << "the text is drawn (light on black)";
	EXPECT_EQ (image.at (200, 30) & 0xffffff, kBackground) << "and nothing else changed";
}

TEST (VSTGUIEditorTest, TheTimerTicksEvery100msOnTheHostsRunLoopOnlyWhileAttached)
{
	Host host;
	auto& loop = host.context->runLoop ();
	// A full second of timers before the attach gives no ticks: the editor's timer exists but has
	// not been started.
	loop.pumpTimers (1000);
	EXPECT_EQ (host.editor->ticks, 0) << "created, not started";
	ASSERT_TRUE (host.open ());
	const int atOpen = host.editor->ticks;
	loop.pumpTimers (1000);
	// At 100 ms a tick, 1000 ms gives exactly 10 ticks. Counting from atOpen leaves out any tick
	// during the open itself.
	EXPECT_EQ (host.editor->ticks - atOpen, 10);
	host.window.reset ();
	const int atRemove = host.editor->ticks;
	loop.pumpTimers (1000);
	// After removal, another second passes with no tick, so the timer stopped with the view.
	EXPECT_EQ (host.editor->ticks, atRemove);
}

// The host clears the frame before removing the view: what ran on the frame's run loop stops
// (or moves to a run loop the host offered elsewhere), and nothing uses the gone frame.
TEST (VSTGUIEditorTest, AFrameClearedWhileTheTimerRunsIsHandled)
{
	// Runs twice: once with the context's offer withdrawn, so that only the frame offers a run
	// loop, and once with both offering one.
	for (bool contextOffers : {false, true})
	{
		SCOPED_TRACE (contextOffers ? "the context offers a run loop too" : "only the frame offers one");
		Host host (contextOffers);
		if (!contextOffers)
			host.contextOffer.withdraw ();
		ASSERT_TRUE (host.open ());
		auto& loop = host.context->runLoop ();
		TestEditor& editor = *host.editor;
		int before = editor.ticks;
		loop.pumpTimers (300);
		EXPECT_EQ (editor.ticks - before, 3);

		// With the frame cleared while attached, resize requests fail. Ticks go on (3 in 300 ms)
		// only where the context still offers a run loop, and otherwise stop at 0.
		editor.setFrame (nullptr);
		EXPECT_FALSE (editor.requestResize (ViewRect (0, 0, 300, 200)));
		before = editor.ticks;
		loop.pumpTimers (300);
		EXPECT_EQ (editor.ticks - before, contextOffers ? 3 : 0);
		// Clicks still reach the frame when a run loop remains.
		const CPoint box = boxCentre (editor);
		ASSERT_TRUE (host.window->click (static_cast<int> (box.x), static_cast<int> (box.y)));
		EXPECT_EQ (editor.check->isChecked (), contextOffers);
	}
}

TEST (VSTGUIEditorTest, CallsInAWrongOrderAreAnsweredAndNotFollowed)
{
	Host host;
	TestEditor& editor = *host.editor;
	const auto x11 = kPlatformTypeX11EmbedWindowID;

	// Every out-of-order call below must be answered with kResultFalse without reaching open or
	// close, which the opens and closes counters confirm.
	EXPECT_EQ (editor.removed (), kResultFalse) << "removed before attached";
	EXPECT_EQ (editor.closes, 0);
	// Covers an empty and a null type as well as other platforms; only the X11 embed-window type
	// is supported.
	for (FIDString type : {"HWND", "NSView", "", static_cast<const char*> (nullptr)})
	{
		EXPECT_EQ (editor.isPlatformTypeSupported (type), kResultFalse);
		int dummyParent = 0;
		EXPECT_EQ (editor.attached (&dummyParent, type), kResultFalse);
	}
	EXPECT_EQ (editor.isPlatformTypeSupported (x11), kResultTrue);
	EXPECT_EQ (editor.attached (nullptr, x11), kResultFalse) << "no parent";
	EXPECT_EQ (editor.opens, 0);

	// A failing open must leave no window, no running timer and no kit run loop, and nothing for
	// removed to undo.
	editor.openSucceeds = false;
	std::string error;
	EXPECT_FALSE (EditorWindow::open (host.editor, host.context->runLoop (), {}, error));
	EXPECT_EQ (editor.opens, 1);
	EXPECT_FALSE (editor.isOpen ());
	EXPECT_FALSE (editor.getTimer ()->isRunning ());
	EXPECT_FALSE (KitRunLoop::isInstalled ());
	EXPECT_EQ (editor.removed (), kResultFalse) << "a failed attach leaves nothing to remove";
	EXPECT_EQ (editor.closes, 0);

	editor.openSucceeds = true;
	ASSERT_TRUE (host.open ());
	EXPECT_EQ (editor.opens, 2);
	// The X window id is handed over as a pointer-sized integer, the form the X11 embed type uses
	// for its parent.
	const auto parent = reinterpret_cast<void*> (static_cast<uintptr_t> (host.window->window ()));
	// A second attach while already attached is refused and does not open the editor again.
	EXPECT_EQ (editor.attached (parent, x11), kResultFalse) << "attached twice";
	EXPECT_EQ (editor.opens, 2);
	EXPECT_TRUE (editor.getTimer ()->isRunning ());

	// This editor refuses resizing, size constraints and focus while attached.
	EXPECT_EQ (editor.canResize (), kResultFalse);
	ViewRect proposal (0, 0, 500, 500);
	EXPECT_EQ (editor.checkSizeConstraint (&proposal), kResultFalse);
	EXPECT_EQ (editor.onFocus (true), kResultFalse);

	// The first removal succeeds and closes the editor once; a second removal is refused and
	// closes nothing.
	EXPECT_EQ (editor.removed (), kResultOk);
	EXPECT_EQ (editor.removed (), kResultFalse) << "removed twice";
	EXPECT_EQ (editor.closes, 1);

	// Attached again after a proper removal: a new window on a new frame.
	host.window.reset ();
	ASSERT_TRUE (host.open ());
	EXPECT_EQ (editor.opens, 3);
	EXPECT_TRUE (editor.getTimer ()->isRunning ());
}

TEST (VSTGUIEditorTest, OnSizeTakesUsableSizesOnlyAndResizesTheFrame)
{
	Host host;
	ASSERT_TRUE (host.open ());
	TestEditor& editor = *host.editor;
	// Each rectangle has a zero or negative width or height. For example, {30, 30, 20, 80} is 20 -
	// 30 = -10 wide, and {10, 10, 10, 40} is 0 wide.
	const ViewRect bad[] = {{0, 0, 0, 0}, {0, 0, -10, 50}, {0, 0, 50, -1}, {10, 10, 10, 40}, {30, 30, 20, 80}};
	for (ViewRect r : bad)
	{
		EXPECT_EQ (editor.onSize (&r), kResultFalse) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
		ViewRect size;
		editor.getSize (&size);
		EXPECT_EQ (size.getWidth (), kWidth);
		// A refused size must leave both the view's reported size and the kit frame's size
		// unchanged.
		EXPECT_EQ (editor.getKitFrame ()->getViewSize (), CRect (0, 0, kWidth, kHeight));
	}
	EXPECT_EQ (editor.onSize (nullptr), kInvalidArgument);
	EXPECT_EQ (editor.getSize (nullptr), kInvalidArgument);

	ViewRect good (0, 0, 200, 120);
	// A usable size is applied to both the view and the frame.
	EXPECT_EQ (editor.onSize (&good), kResultTrue);
	ViewRect size;
	editor.getSize (&size);
	EXPECT_EQ (size.getWidth (), 200);
	EXPECT_EQ (size.getHeight (), 120);
	EXPECT_EQ (editor.getKitFrame ()->getViewSize (), CRect (0, 0, 200, 120));
}

TEST (VSTGUIEditorTest, TheHostsKeysReachTheFrame)
{
	Host host;
	TestEditor& editor = *host.editor;
	// Calls made through IPlugView pick the host's onKeyDown and onKeyUp, not the keyboard hook's
	// methods of the same names.
	IPlugView& view = editor;  // the host's side (the editor's hook has the same names)
	EXPECT_EQ (view.onKeyDown ('a', 0, 0), kResultFalse) << "no frame yet";
	ASSERT_TRUE (host.open ());

	// The host's key codes and modifier bits (keycodes.h): KEY_RETURN 4, KEY_F1 40,
	// KEY_EQUALS 57, KEY_MEDIA_PLAY 59; shift 1, alternate 2, command 4, control 8.
	struct Case
	{
		char16 key;
		int16 keyCode;
		int16 modifiers;
		bool reachesFrame;
		int32_t character;
		uint8_t virt;
		uint8_t modifier;
	};
	// Each case gives the host's character, key code and modifiers and what the hook should then
	// see. For example, key code 4 with modifier 2 arrives as VKEY_RETURN with MODIFIER_ALTERNATE.
	// The last three cases must not reach the frame.
	const Case cases[] = {
	    {'a', 0, 1, true, 'a', 0, MODIFIER_SHIFT},
	    {0x00e9, 0, 8, true, 0xe9, 0, MODIFIER_CONTROL},
	    {0, 4, 2, true, 0, VKEY_RETURN, MODIFIER_ALTERNATE},
	    {0, 40, 4, true, 0, VKEY_F1, MODIFIER_COMMAND},
	    {'=', 57, 0, true, '=', VKEY_EQUALS, 0},
	    {0, 59, 0, false, 0, 0, 0},      // a media key: nothing the kit knows
	    {0xd83c, 0, 0, false, 0, 0, 0},  // half a surrogate pair
	    {0, 0, 1, false, 0, 0, 0},       // a modifier alone
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.key);
		SCOPED_TRACE (c.keyCode);
		editor.hookedKeys.clear ();
		// With the hook taking keys, onKeyDown returns kResultTrue exactly when the key reached
		// the frame.
		editor.hookTakesKeys = true;
		EXPECT_EQ (view.onKeyDown (c.key, c.keyCode, c.modifiers), c.reachesFrame ? kResultTrue : kResultFalse);
		ASSERT_EQ (editor.hookedKeys.size (), c.reachesFrame ? 1u : 0u);
		if (c.reachesFrame)
		{
			EXPECT_EQ (editor.hookedKeys[0].character, c.character);
			EXPECT_EQ (editor.hookedKeys[0].virt, c.virt);
			EXPECT_EQ (editor.hookedKeys[0].modifier, c.modifier);
		}
	}
	// With the hook declining, the key is refused so the host may handle it. Key up is refused as
	// well.
	editor.hookTakesKeys = false;
	EXPECT_EQ (view.onKeyDown ('q', 0, 0), kResultFalse) << "nobody took it: the host may";
	EXPECT_EQ (view.onKeyUp ('q', 0, 0), kResultFalse);
}

TEST (VSTGUIEditorTest, AContentScaleFactorScalesTheWindow)
{
	Host host;
	TestEditor& editor = *host.editor;
	// Reached from the IPlugView side; the test fails if the editor does not offer content
	// scaling.
	FUnknownPtr<IPlugViewContentScaleSupport> scaling (static_cast<IPlugView*> (&editor));
	ASSERT_TRUE (scaling);
	// Zero, a negative value, 100 and NaN are all refused.
	for (float refused : {0.f, -1.f, 100.f, std::nanf ("")})
		EXPECT_EQ (scaling->setContentScaleFactor (refused), kResultFalse) << refused;

	// Given before the view is attached, it applies from the start.
	EXPECT_EQ (scaling->setContentScaleFactor (1.5f), kResultTrue);
	// A 1.5 scale given before the attach opens the 240 x 150 frame as a 360 x 225 window.
	ASSERT_TRUE (host.open ());
	EXPECT_EQ (host.window->width (), 360);
	EXPECT_EQ (host.window->height (), 225);

	EXPECT_EQ (scaling->setContentScaleFactor (2.f), kResultTrue);
	// The resize to twice the size is given 50 ms of events to reach the window before it is
	// measured.
	host.window->pump (50);
	EXPECT_EQ (host.window->width (), 2 * kWidth);
	EXPECT_EQ (host.window->height (), 2 * kHeight);
	EXPECT_EQ (editor.getKitFrame ()->getScaleFactor (), 2.0);
	EXPECT_EQ (host.colourAt (2 * kWidth - 2, 2 * kHeight - 2), kBackground);
	const CRect box = editor.check->getBoxRect ();
	// Points 3 pixels inside opposite corners of the doubled box must show box fill, so the box
	// was drawn at twice its size.
	EXPECT_EQ (host.colourAt (static_cast<int> (2 * box.left + 3), static_cast<int> (2 * box.top + 3)), kBoxFill)
	    << "the box drawn at twice its size";
	EXPECT_EQ (host.colourAt (static_cast<int> (2 * box.right - 3), static_cast<int> (2 * box.bottom - 3)), kBoxFill);
	EXPECT_EQ (editor.getKitFrame ()->getViewSize (), CRect (0, 0, kWidth, kHeight)) << "views keep base coordinates";
}

TEST (VSTGUIEditorTest, TheViewHoldsItsControllerForItsLife)
{
	IPtr<Vst::EditController> controller = owned (new Vst::EditController);
	// Reads the reference count by adding one and taking what release returns, which leaves the
	// count as it was.
	const auto references = [&controller] {
		controller->addRef ();
		return controller->release ();
	};
	const uint32 alone = references ();
	{
		IPtr<TestEditor> editor = owned (new TestEditor (controller));
		// The editor holds exactly one reference to the controller while it lives and drops it
		// when destroyed.
		EXPECT_EQ (references (), alone + 1);
		EXPECT_EQ (editor->getController (), controller.get ());
	}
	EXPECT_EQ (references (), alone);
}

TEST (VSTGUIEditorTest, TwoViewsShareTheKitsRunLoopUntilTheLastIsRemoved)
{
	Host first;
	// The second Host shares the first's context, so both editors use one host run loop.
	Host second (true, first.context);
	ASSERT_TRUE (first.open ());
	ASSERT_TRUE (second.open ());
	first.window.reset ();
	// Removing the first view keeps the kit's run loop for the second view; it goes only when the
	// last view is removed.
	EXPECT_TRUE (KitRunLoop::isInstalled ());
	const CPoint box = boxCentre (*second.editor);
	ASSERT_TRUE (second.window->click (static_cast<int> (box.x), static_cast<int> (box.y)));
	EXPECT_TRUE (second.editor->check->isChecked ()) << "the remaining view still gets its events";
	second.window.reset ();
	EXPECT_FALSE (KitRunLoop::isInstalled ());
}

}  // namespace
