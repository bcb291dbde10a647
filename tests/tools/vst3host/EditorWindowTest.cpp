// The editor mode of the host with the real test bundle: the window, the frame and its run
// loop, input through the X server, resize requests and screenshots.

#include "tests/platform/vst3/testplugin/TestPluginIds.h"
#include "tests/platform/vst3/testplugin/ViewRecordReader.h"
#include "tools/vst3host/EditorWindow.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace skinthunder::vst3host;
namespace tp = skinthunder::testplugin;
using ViewRecord = tp::RecordedInput;

// Reads what the test plug-in's view has recorded so far, such as click counts and typed text,
// through the instance.
ViewRecord readViewRecord(PluginInstance& instance) {
    return tp::readRecordedInput(instance);
}

// The test bundle loaded and instantiated, and its editor opened in a window.
struct Session {
    // Loads the bundle, creates the audio effect class and, unless openEditor is false, opens its
    // editor in a window. Each failure is reported with EXPECT and leaves later members null, so
    // tests ASSERT on the member they need. With openEditor false a test opens and closes windows
    // itself.
    explicit Session(HostContext::Options contextOptions = {}, EditorWindow::Options windowOptions = {},
                     bool openEditor = true)
        : context(contextOptions) {
        std::string error;
        module = Module::load(SKINTHUNDER_TEST_BUNDLE, error, context.unknown());
        EXPECT_TRUE(module) << error;
        if (!module) {
            return;
        }
        const ClassInfo* audio = module->findClass(kVstAudioEffectClass);
        instance = PluginInstance::create(*module, context, audio->cid.data(), error);
        EXPECT_TRUE(instance) << error;
        if (!instance || !openEditor) {
            return;
        }
        window = EditorWindow::open(instance->controller(), context.runLoop(), windowOptions, error);
        EXPECT_TRUE(window) << error;
        if (window) {
            // Click, key and typing tests rely on XTEST input being available.
            EXPECT_TRUE(window->inputAvailable()) << "Xvfb has XTEST";
            // Gives the run loop a turn right after opening, before the test looks at the window.
            window->pump(30);
        }
    }

    // Tears down in reverse order of creation: the window and its view first, then the instance,
    // then the module. Afterwards the run loop must hold no event handlers, timers or references,
    // so anything left registered fails every test.
    ~Session() {
        window.reset();
        instance.reset();
        module.reset();
        EXPECT_EQ(context.runLoop().eventHandlerCount(), 0u);
        EXPECT_EQ(context.runLoop().timerCount(), 0u);
        EXPECT_EQ(context.runLoop().referenceCount(), 0u);
    }

    // The colour the view shows at a point, as the X server has it.
    uint32_t colourAt(int x, int y) {
        // Takes a full screenshot on each call and masks off alpha, so results compare directly
        // with kViewColours.
        Screenshot image;
        std::string error;
        EXPECT_TRUE(window->screenshot(image, error)) << error;
        return image.at(x, y) & 0xffffff;
    }

    // Declared first so it is destroyed last: the run loop it owns must outlive the window,
    // instance and module registered on it.
    HostContext context;
    std::unique_ptr<Module> module;
    std::unique_ptr<PluginInstance> instance;
    std::unique_ptr<EditorWindow> window;
};

TEST(EditorWindowTest, OpensAWindowOfTheViewsSizeShowingTheView) {
    Session session;
    ASSERT_TRUE(session.window);
    EXPECT_EQ(session.window->width(), tp::kViewWidth);
    EXPECT_EQ(session.window->height(), tp::kViewHeight);
    Screenshot image;
    std::string error;
    ASSERT_TRUE(session.window->screenshot(image, error)) << error;
    ASSERT_EQ(image.width, tp::kViewWidth);
    ASSERT_EQ(image.height, tp::kViewHeight);
    // Corners and centre: the child window covers the whole parent.
    for (auto [x, y] : {std::pair{0, 0}, {199, 0}, {0, 99}, {199, 99}, {100, 50}}) {
        // Screenshot pixels keep their alpha byte, unlike colourAt, hence the opaque 0xff000000 in
        // the expected value.
        EXPECT_EQ(image.at(x, y), 0xff000000u | tp::kViewColours[0]) << x << "," << y;
    }
}

TEST(EditorWindowTest, LeftClicksReachTheViewThroughTheXServerOtherButtonsDoNot) {
    Session session;
    ASSERT_TRUE(session.window);
    EXPECT_EQ(session.colourAt(100, 50), tp::kViewColours[0]);

    // One left click changes the view to its second colour and is recorded as one click.
    ASSERT_TRUE(session.window->click(20, 20));
    EXPECT_EQ(session.colourAt(100, 50), tp::kViewColours[1]);
    EXPECT_EQ(readViewRecord(*session.instance).clicks, 1);

    // Buttons 3 and 2 reach the window, but the view records neither.
    ASSERT_TRUE(session.window->click(150, 80, 3));
    ASSERT_TRUE(session.window->click(150, 80, 2));
    EXPECT_EQ(readViewRecord(*session.instance).clicks, 1) << "right and middle buttons are not left clicks";

    // The double-click is recorded as two more clicks, 1 + 2 = 3, and the view shows its first
    // colour again.
    ASSERT_TRUE(session.window->doubleClick(150, 80));
    EXPECT_EQ(readViewRecord(*session.instance).clicks, 3);
    EXPECT_EQ(session.colourAt(100, 50), tp::kViewColours[0]);
}

TEST(EditorWindowTest, TypedTextArrivesCharacterByCharacterWhateverTheKeyboardMap) {
    Session session;
    ASSERT_TRUE(session.window);
    // Keys and typed text go to the window under the pointer, so the pointer is placed over the
    // view first.
    ASSERT_TRUE(session.window->movePointer(100, 50));
    // Shifted letters, a space, a Latin-1 letter and a character beyond Latin-1 that the
    // keyboard map has no key for, and four bytes of UTF-8 for one character.
    const std::string text = "ab Z\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5!";
    ASSERT_TRUE(session.window->type(text));
    // The view records the whole string byte for byte, multi-byte UTF-8 included.
    EXPECT_EQ(readViewRecord(*session.instance).typed, text);

    // Borrowed key codes are given back: typing again still works.
    ASSERT_TRUE(session.window->type("\xC3\xA9z"));
    EXPECT_EQ(readViewRecord(*session.instance).typed, text + "\xC3\xA9z");
}

TEST(EditorWindowTest, NamedKeysWithModifiers) {
    struct Case {
        const char* name;
        bool accepted;
        const char* typed;  // what the view records for it
    };
    // Each case is a key name, whether key() accepts it, and the text the view records for it.
    // Modifier names match in any case, and control does not stop the letter: "Shift+Control+b"
    // records "B". Return is accepted but records no text. An unknown modifier, a plus with
    // nothing after it and an empty name are refused.
    const Case cases[] = {
        {"a", true, "a"},
        {"shift+a", true, "A"},
        {"A", true, "A"},
        {"space", true, " "},
        {"Shift+Control+b", true, "B"},
        {"\xC3\xA9", true, "\xC3\xA9"},
        {"Return", true, ""},
        {"hyper+a", false, ""},
        {"NoSuchKey", false, ""},
        {"ctrl+", false, ""},
        {"", false, ""},
    };
    Session session;
    ASSERT_TRUE(session.window);
    ASSERT_TRUE(session.window->movePointer(100, 50));
    std::string expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session.window->key(c.name), c.accepted);
        // Expected text builds up case by case. Checking after every case pins any stray typing on
        // the case that caused it.
        expected += c.typed;
        EXPECT_EQ(readViewRecord(*session.instance).typed, expected);
    }
}

TEST(EditorWindowTest, AResizeRequestResizesTheWindowAndThenTheView) {
    Session session;
    ASSERT_TRUE(session.window);
    // Keys go to the window under the pointer.
    ASSERT_TRUE(session.window->movePointer(100, 50));
    // The test view answers plus by asking the host to resize; the counters show one request was
    // made and carried out.
    ASSERT_TRUE(session.window->key("plus"));
    EXPECT_EQ(session.window->resizeRequests(), 1);
    EXPECT_EQ(session.window->resizesDone(), 1);
    const int width = tp::kViewWidth + tp::kViewGrowth;
    const int height = tp::kViewHeight + tp::kViewGrowth;
    EXPECT_EQ(session.window->width(), width);
    EXPECT_EQ(session.window->height(), height);

    Screenshot image;
    std::string error;
    ASSERT_TRUE(session.window->screenshot(image, error)) << error;
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    // The view's window followed through onSize: its colour reaches the new bottom right corner.
    EXPECT_EQ(image.at(width - 1, height - 1) & 0xffffff, tp::kViewColours[0]);
}

// The view serves its X connection through whichever run loop the host offers: the frame's,
// or the context's when the frame has none. Without any, its events are never read.
TEST(EditorWindowTest, TheViewsEventsRunOnTheRunLoopTheHostOffers) {
    struct Case {
        const char* name;
        bool frameOffers;
        bool contextOffers;
        bool clickSeen;
    };
    // The view's events are seen when either the frame or the context offers a run loop. Only with
    // neither does the click go unrecorded.
    const Case cases[] = {
        {"frame and context", true, true, true},
        {"frame only", true, false, true},
        {"context only", false, true, true},
        {"none", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostContext::Options contextOptions;
        contextOptions.offerRunLoop = c.contextOffers;
        EditorWindow::Options windowOptions;
        windowOptions.offerRunLoop = c.frameOffers;
        Session session(contextOptions, windowOptions);
        ASSERT_TRUE(session.window);
        ASSERT_TRUE(session.window->click(50, 50));
        EXPECT_EQ(readViewRecord(*session.instance).clicks, c.clickSeen ? 1 : 0);
        // One handler is always the host's own X connection; the view's connection adds the second
        // only when a run loop was offered.
        EXPECT_EQ(session.context.runLoop().eventHandlerCount(), c.clickSeen ? 2u : 1u)
            << "the host's own connection and, with a run loop, the view's";
    }
}

TEST(EditorWindowTest, ClosingRemovesTheViewAndLeavesNothingOnTheRunLoop) {
    Session session({}, {}, false);
    ASSERT_TRUE(session.instance);
    RunLoop& loop = session.context.runLoop();
    // The baseline counts the context's own offers, so each round can check that the frame's offer
    // is added and then removed.
    const auto referencesBefore = loop.referenceCount();  // the offers of the host context
    EXPECT_EQ(loop.eventHandlerCount(), 0u);

    // Two rounds show that closing unregisters everything and that a second view of the same
    // controller still works.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        std::string error;
        session.window = EditorWindow::open(session.instance->controller(), loop, {}, error);
        ASSERT_TRUE(session.window) << error;
        EXPECT_EQ(loop.eventHandlerCount(), 2u) << "the host's connection and the view's";
        EXPECT_GT(loop.referenceCount(), referencesBefore) << "the frame's offer";
        ASSERT_TRUE(session.window->click(10, 10));
        // Clicks accumulate in the instance across views, so round 1 expects 1 and round 2 expects
        // 2.
        EXPECT_EQ(readViewRecord(*session.instance).clicks, round) << "a fresh view of the same controller";

        // Resetting the window closes the view; handlers fall to 0 and references fall back to the
        // baseline.
        session.window.reset();
        EXPECT_EQ(loop.eventHandlerCount(), 0u);
        EXPECT_EQ(loop.referenceCount(), referencesBefore);
    }
}

TEST(EditorWindowTest, RefusesClearlyWithoutADisplayOrAnX11View) {
    HostContext context;
    std::string error;
    EditorWindow::Options options;
    // Display :9999 is one no X server answers, so opening must fail with that display named in
    // the message.
    options.display = ":9999";
    std::string moduleError;
    auto module = Module::load(SKINTHUNDER_TEST_BUNDLE, moduleError, context.unknown());
    ASSERT_TRUE(module) << moduleError;
    auto instance =
        PluginInstance::create(*module, context, module->findClass(kVstAudioEffectClass)->cid.data(), moduleError);
    ASSERT_TRUE(instance) << moduleError;
    EXPECT_FALSE(EditorWindow::open(instance->controller(), context.runLoop(), options, error));
    EXPECT_NE(error.find("cannot open the X display :9999"), std::string::npos) << error;
    // A null controller is refused as well. Neither failed open leaves a handler on the run loop.
    EXPECT_FALSE(
        EditorWindow::open(static_cast<Steinberg::Vst::IEditController*>(nullptr), context.runLoop(), {}, error));
    EXPECT_EQ(context.runLoop().eventHandlerCount(), 0u);
}

}  // namespace
