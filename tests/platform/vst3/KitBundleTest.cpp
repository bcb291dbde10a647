// The test plug-in built with an editor of the GUI kit, loaded from its bundle by the headless
// host and opened in an X11 window: the kit, its X11 binding and the editor view base working
// inside a real module, driven through the X server.

#include "tests/platform/vst3/testplugin/TestPluginIds.h"
#include "tests/platform/vst3/testplugin/ViewRecordReader.h"
#include "tools/vst3host/EditorWindow.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace skinthunder::vst3host;
namespace tp = skinthunder::testplugin;

int centreX (const int (&r)[4])
{
	// Integer midpoint between elements 0 and 2 of the rectangle; for example {10, 20, 50, 40}
	// gives 30. Division truncates toward zero.
	return (r[0] + r[2]) / 2;
}

int centreY (const int (&r)[4])
{
	return (r[1] + r[3]) / 2;
}

// Loads the kit bundle and creates its audio effect. Failures are reported with EXPECT and leave
// the members null, so each test checks `instance` before using it.
struct KitBundle
{
	KitBundle ()
	{
		std::string error;
		module = Module::load (SKINTHUNDER_TEST_KIT_BUNDLE, error, context.unknown ());
		EXPECT_TRUE (module) << error;
		if (!module)
			return;
		instance =
		    PluginInstance::create (*module, context, module->findClass (kVstAudioEffectClass)->cid.data (), error);
		EXPECT_TRUE (instance) << error;
	}

	// Tears down in the reverse order of creation: window, then instance, then module. It then
	// requires the run loop to be left with no handlers, timers or references.
	~KitBundle ()
	{
		window.reset ();
		instance.reset ();
		module.reset ();
		EXPECT_EQ (context.runLoop ().eventHandlerCount (), 0u);
		EXPECT_EQ (context.runLoop ().timerCount (), 0u);
		EXPECT_EQ (context.runLoop ().referenceCount (), 0u);
	}

	bool openEditor ()
	{
		std::string error;
		window = EditorWindow::open (instance->controller (), context.runLoop (), {}, error);
		EXPECT_TRUE (window) << error;
		if (window)
			window->pump (50);
		return window != nullptr;
	}

	uint32_t colourAt (int x, int y)
	{
		Screenshot image;
		std::string error;
		EXPECT_TRUE (window->screenshot (image, error)) << error;
		// Masks off the top byte so only the low 24 bits are compared with the kit's colour
		// constants.
		return image.at (x, y) & 0xffffff;
	}

	HostContext context;
	std::unique_ptr<Module> module;
	std::unique_ptr<PluginInstance> instance;
	std::unique_ptr<EditorWindow> window;
};

TEST (KitBundleTest, TheModulesKitEditorOpensDrawsAndTakesClicksAndTyping)
{
	KitBundle bundle;
	ASSERT_TRUE (bundle.instance);
	ASSERT_TRUE (bundle.openEditor ());
	EXPECT_EQ (bundle.window->width (), tp::kKitWidth);
	EXPECT_EQ (bundle.window->height (), tp::kKitHeight);
	// Samples a pixel five pixels in from the top-right corner.
	EXPECT_EQ (bundle.colourAt (tp::kKitWidth - 5, 5), tp::kKitBackground);

	ASSERT_TRUE (bundle.window->click (centreX (tp::kKitCheckBox), centreY (tp::kKitCheckBox)));
	EXPECT_EQ (tp::readRecordedInput (*bundle.instance).clicks, 1);

	ASSERT_TRUE (bundle.window->click (centreX (tp::kKitTextEdit), centreY (tp::kKitTextEdit)));
	// The text contains a three-byte UTF-8 sequence, so the recorded text also checks that
	// non-ASCII input passes through unchanged.
	ASSERT_TRUE (bundle.window->type ("kick \xE2\x99\xAA 01"));
	ASSERT_TRUE (bundle.window->key ("Return"));
	EXPECT_EQ (tp::readRecordedInput (*bundle.instance).typed, "kick \xE2\x99\xAA 01");

	// A new view of the same controller after the first is gone.
	bundle.window.reset ();
	// Destroying the window must also remove the descriptor its frame registered with the run
	// loop, or reopening would leave two.
	EXPECT_EQ (bundle.context.runLoop ().eventHandlerCount (), 0u) << "the frame's descriptor left with it";
	ASSERT_TRUE (bundle.openEditor ());
	ASSERT_TRUE (bundle.window->click (centreX (tp::kKitCheckBox), centreY (tp::kKitCheckBox)));
	EXPECT_EQ (tp::readRecordedInput (*bundle.instance).clicks, 2);
}

TEST (KitBundleTest, TheKitTimerRunsOnTheHostsRunLoopWhileTheViewIsAttached)
{
	KitBundle bundle;
	ASSERT_TRUE (bundle.instance);
	// The processor's timer is already registered, so the editor must add exactly one timer and
	// remove it when the view goes.
	const size_t timersBefore = bundle.context.runLoop ().timerCount ();  // the processor's
	ASSERT_TRUE (bundle.openEditor ());
	EXPECT_EQ (bundle.context.runLoop ().timerCount (), timersBefore + 1);
	bundle.window.reset ();
	EXPECT_EQ (bundle.context.runLoop ().timerCount (), timersBefore);
}

}  // namespace
