// Clicks on momentary controls reach the engine once each, whatever the host's blocks: the
// RANDOM KIT button edits "RANDOM!" (191) in random-button mode, and a host may hand the
// processor a press and its release in one block, late, or not at all, and save or restore
// the state at any point of the click; the pads play every press, also several before one
// block, and a burst of presses a few times only. The processor and the controller run in
// this process, so the engine's value of the parameter can be watched block by block: the
// engine acts on each rise from 0, so the rises are the clicks it took.

#include "engine/ParameterIds.h"
#include "plugin/core/MomentaryPresses.h"
#include "plugin/vst3/ControllerEditorLink.h"
#include "plugin/core/MessageProtocol.h"
#include "plugin/vst3/SkinthunderController.h"
#include "plugin/vst3/Vellumkit3.h"
#include "plugin/vst3/Vst3Messages.h"
#include "tests/plugin/ConnectedPlugin.h"
#include "tests/plugin/ControllerTestSupport.h"
#include "tests/plugin/PluginTestHost.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"
#include "tools/vst3host/ComponentHandler.h"
#include "tools/vst3host/HostContext.h"

#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

// The connected processor and controller, counting the engine's rises of "RANDOM!" from 0.
class Rig : public ConnectedPlugin {
public:
    explicit Rig(int32_t maxBlock, const std::string& settings = "") : ConnectedPlugin(maxBlock, settings) {}

    // One block; counts the engine's rises of "RANDOM!" from 0.
    void run(int32_t frames) {
        runBlock(frames);
        const double now = processor->engine().parameter(kRandomKit);
        rises += (last == 0.0 && now != 0.0) ? 1 : 0;
        last = now;
    }
    // The host hands the processor a value of "RANDOM!" in the next block.
    void hostValue(double value, int32_t offset = 0) { block.changes.addChange(kRandomKit, offset, value); }
    // The host's state save and restore.
    std::vector<uint8_t> save() { return saveState(); }
    void restore(const std::vector<uint8_t>& bytes) { restoreState(bytes); }
    // One block, then the main thread's timer and the random kit it may start, to its end.
    void runAndSettle(int32_t frames) {
        run(frames);
        context.runLoop().pumpTimers(10);
        processor->engine().waitForTask();
    }
    // The editor's click on the RANDOM KIT button: press, release.
    void click() {
        link->performEdit(kRandomKit, 1.0);
        link->performEdit(kRandomKit, 0.0);
    }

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

// RANDOM! as a state chunk holds it: the parameter values follow the version and the count.
double randomKitInChunk(const std::vector<uint8_t>& chunk) {
    double value = -1.0;
    const size_t at = 16 + 8 * static_cast<size_t>(kRandomKit);
    if (chunk.size() >= at + 8)
        std::memcpy(&value, chunk.data() + at, 8);
    return value;
}

// A click makes one random kit wherever in it the host saves the state (hosts that take an
// undo snapshot at the end of an edit save while the press is still held) or restores one.
// Each script is a click as the host and the editor deliver it, step by step:
//   E  the editor's click (press and release) on the RANDOM KIT button
//   1  the host's press (1.0) in the next block, 0 its release (0.0),
//   P  both, at two offsets of the next block
//   |  a block, then the main thread's timer and the random kit it starts
// and the host's save (S) or restore (R, of the state saved before the click) is put before
// each step, after the last, and at every point at once. The kits are counted by the
// engine's history, which grows by one record for each kit and for each restore. (A host
// that sends its press again after restoring a state, which holds RANDOM! released, presses
// anew: no restore in that script.)
TEST(MomentaryClicksTest, EveryRandomKitClickMakesOneKitWhereverTheHostSavesOrRestoresTheState) {
    const struct {
        const char* name;
        const char* script;
        const char* hostCalls;
    } clicks[] = {
        {"the editor's click, the host coalescing it into the release", "E0|||", "SR"},
        {"the editor's click, the host's press and release in blocks of their own", "E1|0||", "SR"},
        {"the editor's click, the host's release a block after the press was taken", "E1||0||", "SR"},
        {"the editor's click, the host's press three blocks late", "E|||1|0||", "SR"},
        {"the host's press and release in one block", "P|||", "SR"},
        {"the host's press held over blocks", "1|||0||", "SR"},
        {"the host's press sent again in every block it is held", "1|1|1|0||", "S"},
    };
    const auto play = [](Rig& rig, const std::string& script, const std::vector<uint8_t>& before) {
        for (const char step : script) {
            switch (step) {
                case 'E': rig.click(); break;
                case '1': rig.hostValue(1.0); break;
                case '0': rig.hostValue(0.0); break;
                case 'P':
                    rig.hostValue(1.0, 5);
                    rig.hostValue(0.0, 20);
                    break;
                case '|': rig.runAndSettle(256); break;
                case 'S': EXPECT_EQ(randomKitInChunk(rig.save()), 0.0) << "a saved state holds RANDOM! as 0"; break;
                case 'R': rig.restore(before); break;
            }
        }
    };
    for (const auto& click : clicks) {
        const std::string script = click.script;
        std::vector<std::string> variants;
        for (const char host : std::string(click.hostCalls)) {
            for (size_t at = 0; at <= script.size(); ++at)
                variants.push_back(script.substr(0, at) + host + script.substr(at));
            std::string everywhere(1, host);
            for (const char step : script)
                everywhere += std::string(1, step) + host;
            variants.push_back(everywhere);
        }
        for (const std::string& variant : variants) {
            SCOPED_TRACE(std::string(click.name) + ": " + variant);
            Rig rig(256, "[Plugin]\nrandom=1\n");
            rig.runAndSettle(256);
            const std::vector<uint8_t> before = rig.save();
            const int32_t records = rig.processor->engine().historySize();
            play(rig, variant, before);
            // A second of audio and a bit: a press the host never releases ends, too.
            for (int k = 0; k < blocksForSeconds(1.2, 256); ++k)
                rig.runAndSettle(256);
            const auto restores = static_cast<int32_t>(std::count(variant.begin(), variant.end(), 'R'));
            EXPECT_EQ(rig.processor->engine().historySize() - records, 1 + restores) << "one random kit";
            EXPECT_EQ(rig.processor->engine().parameter(kRandomKit), 0.0) << "released at the end";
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

// Pads under bursts: presses before a block beyond the few a pad keeps waiting play those
// few only, whatever their number; fewer, and every run of clicks at a pace the blocks can
// follow, play every click. Each case gives the clicks (press and release) of strip 1
// (note 36) before each block, or presses alone whose releases come a block later; every
// note that plays is released, and afterwards a single click plays at the next block and is
// released there, so nothing of the burst is left over.
TEST(MomentaryClicksTest, ABurstOfPadPressesPlaysAFewAndEveryClickAtAPlayablePaceSounds) {
    constexpr int kBound = static_cast<int>(MomentaryPresses::kMaxWaitingPresses);
    static_assert(kBound >= 2 && kBound <= 8, "a double click plays twice; a burst a few times only");
    const struct {
        const char* name;
        std::vector<int> clicksBeforeBlock;
        bool releasesLater;
        int sounds;
    } cases[] = {
        {"a double click before one block", {2}, false, 2},
        {"as many clicks before one block as a pad keeps", {kBound}, false, kBound},
        {"one more", {kBound + 1}, false, kBound},
        {"1,000 clicks before one block", {1000}, false, kBound},
        {"1,000 presses before one block, their releases after it", {1000}, true, kBound},
        {"40 clicks, one per block", std::vector<int>(40, 1), false, 40},
        {"clicks at an uneven pace the blocks keep up with", {3, 0, 2, 1, 0, 2, 0, 0, kBound, 0, 1, 0, 2}, false,
         11 + kBound},
        {"two bursts of 500 ten blocks apart", {500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500}, false, 2 * kBound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(256);
        rig.run(256);
        SkinthunderSynth& engine = rig.processor->engine();
        NoteEvent events[NoteEventRing::kCapacity];
        engine.takeNoteEvents(events);
        const auto send = [&](const char* name) { sendIntMessage(rig.processor, rig.context.unknown(), name, 0); };
        int ons = 0, offs = 0, lastOnBlock = -1;
        const auto block = [&](int index) {
            rig.run(256);
            const int32_t count = engine.takeNoteEvents(events);
            int onsHere = 0;
            for (int32_t i = 0; i < count; ++i) {
                ASSERT_EQ(events[i].note, 36);
                if (events[i].kind == kNoteOnEvent) {
                    ++onsHere;
                } else {
                    ++offs;
                    EXPECT_LE(offs, ons + onsHere) << "a release follows its press";
                }
            }
            EXPECT_LE(onsHere, 1) << "one press per block";
            ons += onsHere;
            if (onsHere > 0)
                lastOnBlock = index;
        };
        int index = 0;
        for (const int clicks : c.clicksBeforeBlock) {
            for (int k = 0; k < clicks; ++k) {
                send(command::kPlaySound);
                if (!c.releasesLater)
                    send(command::kStopSound);
            }
            block(index++);
            if (c.releasesLater)
                for (int k = 0; k < clicks; ++k)
                    send(command::kStopSound);
        }
        // Well past what the longest case could still play, had nothing been dropped.
        for (int k = 0; k < 1100; ++k)
            block(index++);
        EXPECT_EQ(ons, c.sounds);
        EXPECT_EQ(offs, ons) << "every note that played is released";
        EXPECT_LT(lastOnBlock, static_cast<int>(c.clicksBeforeBlock.size()) + kBound) << "and soon";

        send(command::kPlaySound);
        send(command::kStopSound);
        const int before = ons, releasedBefore = offs;
        block(index++);
        EXPECT_EQ(ons - before, 1) << "a click after the burst plays at once";
        EXPECT_EQ(offs - releasedBefore, 1) << "and is released";
    }
}

}  // namespace
}  // namespace skinthunder::plugintest
