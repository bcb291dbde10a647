// Clicks on momentary controls reach the engine once each, whatever the host's blocks: the
// RANDOM KIT button edits "RANDOM!" (191) in random-button mode, and a host may hand the
// processor a press and its release in one block, late, or not at all; the pads play every
// press, also several before one block. The processor and the controller run in this
// process, so the engine's value of the parameter can be watched block by block: the engine
// acts on each rise from 0, so the rises are the clicks it took.

#include "engine/ParameterIds.h"
#include "plugin/vst3/ControllerEditorLink.h"
#include "plugin/core/MessageProtocol.h"
#include "plugin/vst3/SkinthunderController.h"
#include "plugin/vst3/Vellumkit3.h"
#include "plugin/vst3/Vst3Messages.h"
#include "tests/plugin/ControllerTestSupport.h"
#include "tests/plugin/PluginTestHost.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/ComponentHandler.h"
#include "tools/vst3host/HostContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;
using Edit = vst3host::ComponentHandler::Edit;

constexpr int32_t kRandomKit = param::kRandomKit;

// The processor and the controller connected as a host connects them, prepared for blocks of
// `maxBlock` frames, the controller's edits recorded by the host's component handler. The
// editor reaches them through its VST3 link.
class Rig {
public:
    explicit Rig(int32_t maxBlock, const std::string& settings = "")
        : settingsWritten(writeSettings(home, settings)),
          processor(owned(new Vellumkit3)),
          controller(owned(new SkinthunderController(SkinthunderController::Variant::Vst3))),
          block(maxBlock) {
        test::ensureUpdateHandler();
        EXPECT_EQ(processor->initialize(context.unknown()), kResultOk);
        EXPECT_EQ(controller->initialize(context.unknown()), kResultOk);
        processor->connect(controller);
        controller->connect(processor);
        controller->setComponentHandler(&handler);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxBlock, 44100.0};
        EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
        EXPECT_EQ(processor->setActive(true), kResultOk);
        EXPECT_EQ(processor->setProcessing(true), kResultOk);
        link = std::make_unique<ControllerEditorLink>(controller);
    }
    ~Rig() {
        link.reset();
        processor->setProcessing(false);
        processor->setActive(false);
        controller->setComponentHandler(nullptr);
        processor->disconnect(controller);
        controller->disconnect(processor);
        controller->terminate();
        processor->terminate();
    }

    // One block; counts the engine's rises of "RANDOM!" from 0.
    void run(int32_t frames) {
        EXPECT_EQ(block.run(processor, frames), kResultOk);
        block.changes.clear();
        block.events.clear();
        const double now = processor->engine().parameter(kRandomKit);
        rises += (last == 0.0 && now != 0.0) ? 1 : 0;
        last = now;
    }
    // The host hands the processor a value of "RANDOM!" in the next block.
    void hostValue(double value, int32_t offset = 0) { block.changes.addChange(kRandomKit, offset, value); }
    // The editor's click on the RANDOM KIT button: press, release.
    void click() {
        link->performEdit(kRandomKit, 1.0);
        link->performEdit(kRandomKit, 0.0);
    }

    // The engine reads the settings file when it is made.
    static bool writeSettings(const test::ScopedDataHome& home, const std::string& settings) {
        if (settings.empty())
            return false;
        std::filesystem::create_directories(home.settingsFolder());
        std::ofstream(home.settingsFolder() + "/Skinthunder.conf") << settings;
        return true;
    }

    test::ScopedDataHome home;
    bool settingsWritten;
    vst3host::HostContext context;
    vst3host::ComponentHandler handler;
    IPtr<Vellumkit3> processor;
    IPtr<SkinthunderController> controller;
    std::unique_ptr<ControllerEditorLink> link;
    DirectBlock block;
    int rises = 0;
    double last = 0.0;
};

// One second of audio and a bit, in blocks of `frames`.
int blocksForSeconds(double seconds, int32_t frames) {
    return static_cast<int>(seconds * 44100.0 / frames) + 2;
}

TEST(MomentaryClicksTest, EveryRandomKitClickIsTakenOnceWhateverTheHostsBlocks) {
    struct Timing {
        const char* name;
        // What the host does around the click: `before` runs ahead of the click's first block,
        // `inBlock(k)` ahead of block k after the click.
        std::function<void(Rig&)> click;
        std::function<void(Rig&, int)> inBlock;
    };
    const Timing timings[] = {
        {"the editor's press and release in one block, the host coalescing them into the release",
         [](Rig& r) { r.click(); },
         [](Rig& r, int k) {
             if (k == 0)
                 r.hostValue(0.0);
         }},
        {"the editor's press and release, the host handing each to a block of its own",
         [](Rig& r) { r.click(); },
         [](Rig& r, int k) {
             if (k == 0)
                 r.hostValue(1.0);
             if (k == 1)
                 r.hostValue(0.0);
         }},
        {"the editor's click, the host handing the press over three blocks late",
         [](Rig& r) { r.click(); },
         [](Rig& r, int k) {
             if (k == 3)
                 r.hostValue(1.0);
             if (k == 4)
                 r.hostValue(0.0);
         }},
        {"the editor's click, the host handing nothing over", [](Rig& r) { r.click(); }, [](Rig&, int) {}},
        {"the host's automation: press and release at two offsets of one block", [](Rig&) {},
         [](Rig& r, int k) {
             if (k == 0) {
                 r.hostValue(1.0, 5);
                 r.hostValue(0.0, 20);
             }
         }},
        {"the host's automation: pressed over several blocks", [](Rig&) {},
         [](Rig& r, int k) {
             if (k == 0)
                 r.hostValue(1.0);
             if (k == 3)
                 r.hostValue(0.0);
         }},
    };
    for (const int32_t frames : {32, 256, 4096}) {
        for (const Timing& t : timings) {
            SCOPED_TRACE(std::string(t.name) + ", blocks of " + std::to_string(frames));
            Rig rig(frames);
            rig.run(frames);
            t.click(rig);
            const int blocks = blocksForSeconds(1.2, frames);
            for (int k = 0; k < blocks; ++k) {
                t.inBlock(rig, k);
                rig.run(frames);
            }
            EXPECT_EQ(rig.rises, 1) << "the engine takes the click exactly once";
            EXPECT_EQ(rig.last, 0.0) << "and is released afterwards";
        }
    }
}

// Two clicks are two presses, and the host's own copy of each is no third one.
TEST(MomentaryClicksTest, TwoClicksAreTakenTwice) {
    Rig rig(256);
    rig.run(256);
    for (int click = 0; click < 2; ++click) {
        rig.click();
        rig.hostValue(0.0);  // a host that coalesces
        for (int k = 0; k < 4; ++k)
            rig.run(256);
    }
    EXPECT_EQ(rig.rises, 2);
    EXPECT_EQ(rig.last, 0.0);
}

// What the engine does with the press: one random kit for one coalesced click in
// random-button mode (the kit's history grows by one entry).
TEST(MomentaryClicksTest, ACoalescedClickMakesOneRandomKit) {
    Rig rig(256, "[Plugin]\nrandom=1\n");
    rig.run(256);
    rig.context.runLoop().pumpTimers(30);
    rig.processor->engine().waitForTask();
    const int32_t before = rig.processor->engine().historySize();
    rig.click();
    rig.hostValue(0.0);
    for (int k = 0; k < 8; ++k) {
        rig.run(256);
        rig.context.runLoop().pumpTimers(10);
        rig.processor->engine().waitForTask();
    }
    EXPECT_EQ(rig.processor->engine().historySize(), before + 1);
}

// The editor's press reaches the processor's latch before the host hears of it; its release
// sends nothing more, and other parameters send nothing at all.
TEST(MomentaryClicksTest, TheEditorsLinkTellsTheProcessorOfAPressOnly) {
    Rig rig(256);
    MessageSpy spy;
    rig.controller->disconnect(rig.processor);
    rig.controller->connect(&spy);
    spy.forward = rig.processor;
    rig.link->performEdit(kRandomKit, 1.0);
    rig.link->performEdit(kRandomKit, 0.0);
    rig.link->performEdit(0, 0.5);
    ASSERT_EQ(spy.messages.size(), 1u);
    EXPECT_EQ(spy.messages[0].command, command::kPressMomentary);
    EXPECT_EQ(spy.messages[0].intValue, kRandomKit);
    // The host still gets both edits, so it records the click.
    std::vector<double> performed;
    for (const Edit& edit : rig.handler.edits())
        if (edit.kind == Edit::Kind::Perform && edit.id == kRandomKit)
            performed.push_back(edit.value);
    EXPECT_EQ(performed, (std::vector<double>{1.0, 0.0}));
    rig.controller->disconnect(&spy);
    rig.controller->connect(rig.processor);
}

// Pads: every press plays its strip once, one press per strip and block; presses of two pads
// before one block both play; a release follows its own press.
TEST(MomentaryClicksTest, EveryPadPressPlaysOnceAndItsReleaseFollows) {
    Rig rig(256);
    rig.run(256);
    SkinthunderSynth& engine = rig.processor->engine();
    NoteEvent drained[NoteEventRing::kCapacity];
    engine.takeNoteEvents(drained);

    const auto send = [&](const char* name, int64_t strip) {
        sendIntMessage(rig.processor, rig.context.unknown(), name, strip);
    };
    // Strip 1 (note 36) clicked twice and strip 8 (note 43) once, all before one block.
    send(command::kPlaySound, 0);
    send(command::kStopSound, 0);
    send(command::kPlaySound, 0);
    send(command::kStopSound, 0);
    send(command::kPlaySound, 7);
    send(command::kStopSound, 7);
    std::vector<std::string> perBlock;
    for (int k = 0; k < 3; ++k) {
        rig.run(256);
        NoteEvent events[NoteEventRing::kCapacity];
        const int32_t count = engine.takeNoteEvents(events);
        std::string text;
        for (int32_t i = 0; i < count; ++i)
            text += (events[i].kind == 1 ? "on " : "off ") + std::to_string(events[i].note) + " ";
        perBlock.push_back(text);
    }
    EXPECT_EQ(perBlock, (std::vector<std::string>{"on 36 off 36 on 43 off 43 ", "on 36 off 36 ", ""}));

    // A release without a press releases nothing, now or with a later press.
    send(command::kStopSound, 3);
    rig.run(256);
    send(command::kPlaySound, 3);
    rig.run(256);
    NoteEvent events[NoteEventRing::kCapacity];
    const int32_t count = engine.takeNoteEvents(events);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(events[0].kind, 1);
    EXPECT_EQ(events[0].note, 39);
}

}  // namespace
}  // namespace skinthunder::plugintest
