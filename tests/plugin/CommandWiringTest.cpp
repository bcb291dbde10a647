// Every editor command reaches the right engine operation for the right strip, seen where a
// host sees it: the real bundle, commands sent as the editor sends them, and the engine's
// whole state read back through "getchunk" before and after. Each case names exactly the
// fields that must change, so a command that is dropped (nothing changes), sent to another
// operation (another field changes) or to another strip (another strip changes) fails.

#include "tests/plugin/PluginTestHost.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/StepPatternChunks.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;
namespace fs = std::filesystem;

using Changes = std::vector<std::string>;

// The bundle with a data home holding small sample folders:
//   three/  a.wav (100 frames), b.wav (200), c.wav (300)
//   Kick_/  kick.wav, one file
//   solo1/, solo2/  one file each (a random pick from them is certain)
class WiringHost {
public:
    WiringHost() {
        folder("three", {{"a.wav", 100}, {"b.wav", 200}, {"c.wav", 300}});
        folder("Kick_", {{"kick.wav", 120}});
        folder("solo1", {{"one.wav", 140}});
        folder("solo2", {{"two.wav", 160}});
    }

    std::string path(const std::string& relative) const { return host.dataHome.dataHome() + "/" + relative; }

    // The wav files of a folder in the order the system lists them (the order in which a
    // strip steps through them).
    std::vector<std::string> listing(const std::string& relative) const {
        std::vector<std::string> files;
        if (DIR* directory = ::opendir(path(relative).c_str())) {
            while (const dirent* entry = ::readdir(directory)) {
                const std::string name = entry->d_name;
                if (name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0)
                    files.push_back(path(relative) + "/" + name);
            }
            ::closedir(directory);
        }
        return files;
    }

    tresult text(const char* command, int32_t strip, int32_t flag, const std::string& text) {
        return host.sendText(command, StripTextRecord{strip, flag, text});
    }

    StateView state() {
        host.spy.clear();
        host.sendInt(command::kGetChunk, 1);
        StateView view;
        const RecordedMessage* reply = host.spy.last(command::kCopyComponentChunk);
        EXPECT_TRUE(reply && parseState(reply->bytes, view));
        return view;
    }

    // The state once a background task (random kit, undo, redo) has made the changes it is
    // expected to make: a task publishes a strip's sample before it has scanned the strip's
    // folder, so the first change seen may be only part of them. A task that makes other
    // changes, or none, returns what it made after a minute, for the caller to compare.
    StateView stateAfterTask(const StateView& before, const std::vector<std::string>& expected) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            StateView now = state();
            if (stateChanges(before, now) == expected || std::chrono::steady_clock::now() > deadline)
                return now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Waits (a minute at most) until the settings file names `folder` for the strip: the last
    // thing a history task that moves a strip to another folder does, before it ends and takes
    // the next task.
    void waitForFolderSetting(int32_t strip, const std::string& folder) {
        const std::string line = "samplepath" + std::to_string(strip) + "=" + folder;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream file(host.dataHome.settingsFolder() + "/Skinthunder.conf");
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            if (text.find(line) != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    PluginHost host;

private:
    void folder(const std::string& name, const std::vector<std::pair<std::string, int>>& files) {
        fs::create_directories(path(name));
        for (const auto& [file, frames] : files) {
            const float level = 0.001f * static_cast<float>(frames);
            EXPECT_TRUE(test::writeMonoWav(path(name + "/" + file), 44100, frames,
                                           [level](int i) { return level * static_cast<float>(i % 5); }));
        }
    }
};

struct Case {
    const char* name;
    std::function<void(WiringHost&)> setup;
    std::function<tresult(WiringHost&)> send;
    tresult answer;
    bool background;  // the command starts a task: wait for its change
    Changes changes;
    std::function<void(WiringHost&, const StateView&)> check;
};

void noSetup(WiringHost&) {}

const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"importcustomwav3 into strip 6",
         noSetup,
         [](WiringHost& w) { return w.text(command::kImportCustomWav, 5, 0, w.path("three/b.wav")); },
         kResultOk,
         false,
         {"audio 5", "path 5"},
         [](WiringHost& w, const StateView& s) {
             EXPECT_EQ(s.paths[5], w.path("three/b.wav"));
             EXPECT_EQ(s.audio[5].frames, 200);
         }},
        {"importcustomwav3 with its folder",
         noSetup,
         [](WiringHost& w) { return w.text(command::kImportCustomWav, 5, 1, w.path("three/b.wav")); },
         kResultOk,
         false,
         {"audio 5", "path 5", "folder 5"},
         [](WiringHost& w, const StateView& s) { EXPECT_EQ(s.folders[5], w.path("three")); }},
        {"selectfolder of strip 10",
         noSetup,
         [](WiringHost& w) { return w.text(command::kSelectFolder, 9, 0, w.path("three")); },
         kResultOk,
         false,
         {"folder 9"},
         [](WiringHost& w, const StateView& s) { EXPECT_EQ(s.folders[9], w.path("three")); }},
        {"changestripname of strip 5",
         noSetup,
         [](WiringHost& w) { return w.text(command::kChangeStripName, 4, 0, "Snare"); },
         kResultOk,
         false,
         {"name 4"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.names[4], "Snare"); }},
        {"changestripcolor of strip 4",
         noSetup,
         [](WiringHost& w) { return w.text(command::kChangeStripColor, 3, 0, "#FF0000FF"); },
         kResultOk,
         false,
         {"color 3"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.colors[3], "#FF0000FF"); }},
        {"changeleftcolor",
         noSetup,
         [](WiringHost& w) { return w.text(command::kChangeLeftColor, 0, 0, "#00FF00FF"); },
         kResultOk,
         false,
         {"left colour"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.leftColor, "#00FF00FF"); }},
        {"setisrnd off for strip 7",
         noSetup,
         [](WiringHost& w) {
             return w.host.sendRecord(command::kSetIsRandom, RandomFlagRecord{6, 0});
         },
         kResultOk,
         false,
         {"random 6"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.random[6], 0); }},
        {"assignatormidi note 60 to strip 4",
         noSetup,
         [](WiringHost& w) {
             return w.host.sendRecord(command::kAssignNote, NoteAssignment{60, 3});
         },
         kResultFalse,
         false,
         {"note 60"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.noteTable[60], 3); }},
        {"updatenotes of strip 6",
         noSetup,
         [](WiringHost& w) {
             StepPattern pattern{};
             pattern.strip = 5;
             pattern.stepCount = 24;
             pattern.steps[3] = 1;
             pattern.steps[23] = 7;
             return w.host.sendRecord(command::kUpdateNotes, pattern);
         },
         kResultOk,
         false,
         {"pattern 5"},
         [](WiringHost&, const StateView& s) {
             EXPECT_EQ(s.patterns[5].stepCount, 24);
             EXPECT_EQ(s.patterns[5].steps[3], 1);
             EXPECT_EQ(s.patterns[5].steps[23], 1) << "a step is saved as on";
             EXPECT_EQ(std::count(s.patterns[5].steps, s.patterns[5].steps + 128, 0), 126);
         }},
        {"removesample of strip 3",
         noSetup,
         [](WiringHost& w) { return w.host.sendInt(command::kRemoveSample, 2); },
         kResultOk,
         false,
         {"audio 2"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.audio[2].frames, 0); }},
        {"nextsample of strip 7 from the first file",
         [](WiringHost& w) { w.text(command::kSelectFolder, 6, 0, w.path("three")); },
         [](WiringHost& w) { return w.host.sendInt(command::kNextSample, 6); },
         kResultFalse,
         false,
         {"audio 6", "path 6"},
         [](WiringHost& w, const StateView& s) { EXPECT_EQ(s.paths[6], w.listing("three").at(1)); }},
        {"previoussample of strip 7 from the first file wraps to the last",
         [](WiringHost& w) { w.text(command::kSelectFolder, 6, 0, w.path("three")); },
         [](WiringHost& w) { return w.host.sendInt(command::kPreviousSample, 6); },
         kResultFalse,
         false,
         {"audio 6", "path 6"},
         [](WiringHost& w, const StateView& s) { EXPECT_EQ(s.paths[6], w.listing("three").at(2)); }},
        {"randomsample of strip 8",
         [](WiringHost& w) { w.text(command::kSelectFolder, 7, 0, w.path("solo1")); },
         [](WiringHost& w) { return w.host.sendInt(command::kRandomSample, 7); },
         kResultFalse,
         false,
         {"audio 7", "path 7"},
         [](WiringHost& w, const StateView& s) { EXPECT_EQ(s.paths[7], w.path("solo1/one.wav")); }},
        {"randomall loads the strips that take part",
         [](WiringHost& w) {
             w.text(command::kSelectFolder, 1, 0, w.path("solo1"));
             w.text(command::kSelectFolder, 8, 0, w.path("solo2"));
             w.host.sendRecord(command::kSetIsRandom, RandomFlagRecord{8, 0});
         },
         [](WiringHost& w) { return w.host.sendInt(command::kRandomAll, 1); },
         kResultFalse,
         true,
         {"audio 1", "path 1"},
         [](WiringHost& w, const StateView& s) { EXPECT_EQ(s.paths[1], w.path("solo1/one.wav")); }},
        {"undorandom goes back one random pick",
         [](WiringHost& w) {
             w.text(command::kSelectFolder, 2, 0, w.path("solo1"));
             w.host.sendInt(command::kRandomSample, 2);
             w.text(command::kSelectFolder, 2, 0, w.path("solo2"));
             w.host.sendInt(command::kRandomSample, 2);
         },
         [](WiringHost& w) { return w.host.sendInt(command::kUndoRandom, 1); },
         kResultFalse,
         true,
         {"audio 2", "path 2", "folder 2"},
         [](WiringHost& w, const StateView& s) { EXPECT_EQ(s.paths[2], w.path("solo1/one.wav")); }},
        {"redorandom goes forward again",
         [](WiringHost& w) {
             w.text(command::kSelectFolder, 2, 0, w.path("solo1"));
             w.host.sendInt(command::kRandomSample, 2);
             w.text(command::kSelectFolder, 2, 0, w.path("solo2"));
             w.host.sendInt(command::kRandomSample, 2);
             const StateView picked = w.state();
             w.host.sendInt(command::kUndoRandom, 1);
             w.stateAfterTask(picked, {"audio 2", "path 2", "folder 2"});
             // The redo is taken only once the undo's task has ended (one task at a time).
             w.waitForFolderSetting(2, w.path("solo1"));
         },
         [](WiringHost& w) { return w.host.sendInt(command::kRedoRandom, 1); },
         kResultFalse,
         true,
         {"audio 2", "path 2", "folder 2"},
         [](WiringHost& w, const StateView& s) { EXPECT_EQ(s.paths[2], w.path("solo2/two.wav")); }},
        {"autonamestrip names strip 4 after its folder",
         [](WiringHost& w) { w.text(command::kSelectFolder, 3, 0, w.path("Kick_")); },
         [](WiringHost& w) { return w.host.sendInt(command::kAutoNameStrip, 1); },
         kResultFalse,
         false,
         {"name 3"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.names[3], "Kick"); }},
        {"resetnamestrip",
         [](WiringHost& w) { w.text(command::kChangeStripName, 4, 0, "Snare"); },
         [](WiringHost& w) { return w.host.sendInt(command::kResetNameStrip, 1); },
         kResultFalse,
         false,
         {"name 4"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.names[4], "5"); }},
        {"setpresetnamefrompath",
         noSetup,
         [](WiringHost& w) {
             const std::vector<uint8_t> text = encodeTerminatedText("/presets/Deep Room.vstpreset");
             return w.host.sendBinary(command::kSetPresetNameFromPath, text.data(), text.size());
         },
         kResultOk,
         false,
         {"preset name"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.presetName, "Deep Room"); }},
        {"changepresetname",
         noSetup,
         [](WiringHost& w) {
             const auto name = encodePresetName("Night Shift");
             return w.host.sendBinary(command::kChangePresetName, name.data(), name.size());
         },
         kResultFalse,
         false,
         {"preset name"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.presetName, "Night Shift"); }},
        {"wait4midi: the next host note plays strip 3",
         noSetup,
         [](WiringHost& w) {
             const tresult answer = w.host.sendInt(command::kWaitForMidi, 2);
             w.host.instance->inputEvents().addNoteOn(0, 70, 1.0f);
             w.host.process(64);
             return answer;
         },
         kResultFalse,
         false,
         {"note 70"},
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.noteTable[70], 2); }},
        {"stopwait4midi ends the learning",
         [](WiringHost& w) { w.host.sendInt(command::kWaitForMidi, 2); },
         [](WiringHost& w) {
             const tresult answer = w.host.sendInt(command::kStopWaitForMidi, 1);
             w.host.instance->inputEvents().addNoteOn(0, 72, 1.0f);
             w.host.process(64);
             return answer;
         },
         kResultFalse,
         false,
         {},
         nullptr},
        {"LoadVST3Preset restores the state it carries",
         [](WiringHost& w) { w.text(command::kChangeStripName, 11, 0, "Tom"); },
         [](WiringHost& w) {
             w.host.spy.clear();
             w.host.sendInt(command::kGetChunk, 1);
             const std::vector<uint8_t> chunk = w.host.spy.last(command::kCopyComponentChunk)->bytes;
             w.text(command::kChangeStripName, 11, 0, "Kit");
             return w.host.sendBinary(command::kLoadPreset, chunk.data(), chunk.size());
         },
         kResultOk,
         false,
         {},  // the state before the send is the one it restores
         [](WiringHost&, const StateView& s) { EXPECT_EQ(s.names[11], "Tom"); }},
    };
    return table;
}

TEST(CommandWiringTest, EachCommandChangesExactlyItsFieldsOfItsStrip) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        WiringHost w;
        ASSERT_TRUE(w.host.ok() && w.host.prepare()) << w.host.error;
        c.setup(w);
        const StateView before = w.state();
        EXPECT_EQ(c.send(w), c.answer);
        const StateView after = c.background ? w.stateAfterTask(before, c.changes) : w.state();
        EXPECT_EQ(stateChanges(before, after), c.changes);
        if (c.check)
            c.check(w, after);
    }
}

// The pads: "PlaySound" plays the lowest note of the strip, "StopSound" reports its
// note-off; the editor hears both through the processor's note reports.
TEST(CommandWiringTest, PadsPlayAndReleaseTheirOwnStrip) {
    WiringHost w;
    ASSERT_TRUE(w.host.ok() && w.host.prepare()) << w.host.error;
    w.host.tick();
    for (int32_t strip : {3, 12}) {
        SCOPED_TRACE(strip);
        const int32_t note = 36 + strip;
        w.host.spy.clear();
        EXPECT_EQ(w.host.sendInt(command::kPlaySound, strip), kResultFalse);
        ASSERT_TRUE(w.host.process(64));
        EXPECT_GT(w.host.peakOfBus(0, 64), 0.0f);
        EXPECT_EQ(w.host.sendInt(command::kStopSound, strip), kResultFalse);
        ASSERT_TRUE(w.host.process(64));
        w.host.tick();
        const std::vector<NoteEvent> events = noteEventsOf(w.host.spy);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].kind, 1);
        EXPECT_EQ(events[0].note, note);
        EXPECT_EQ(events[1].kind, 2);
        EXPECT_EQ(events[1].note, note);
    }
}

// A step pattern lands on the strip its record names: with the transport playing, only that
// strip's note sounds, on that strip's output bus.
TEST(CommandWiringTest, StepPatternsPlayTheirOwnStrip) {
    WiringHost w;
    ASSERT_TRUE(w.host.ok() && w.host.prepare(44100.0, 256)) << w.host.error;
    w.host.instance->inputParameterChanges().addChange(param::kOutIndex + 5, 0, 5.0 / 15.0);
    ASSERT_TRUE(w.host.process(256));
    StepPattern pattern{};
    pattern.strip = 5;
    pattern.stepCount = 16;
    for (int32_t step = 0; step < 16; step += 4)
        pattern.steps[step] = 1;
    ASSERT_EQ(w.host.sendRecord(command::kUpdateNotes, pattern), kResultOk);
    w.host.tick();
    w.host.spy.clear();

    w.host.instance->transport().playing = true;
    float busFive = 0.0f;
    float busZero = 0.0f;
    for (int block = 0; block < 40; ++block) {
        ASSERT_TRUE(w.host.process(256));
        busFive = std::max(busFive, w.host.peakOfBus(5, 256));
        busZero = std::max(busZero, w.host.peakOfBus(0, 256));
    }
    w.host.tick();
    const std::vector<NoteEvent> events = noteEventsOf(w.host.spy);
    ASSERT_FALSE(events.empty());
    for (const NoteEvent& event : events)
        EXPECT_EQ(event.note, 41) << "kind " << event.kind;
    EXPECT_GT(busFive, 0.0f);
    EXPECT_EQ(busZero, 0.0f);

    // An editor opened later asks for the patterns and sees strip 6's steps in its row;
    // the other rows are empty 16-step patterns.
    w.host.spy.clear();
    EXPECT_EQ(w.host.sendInt(command::kGetStepPatterns, 1), kResultFalse) << "a request, not a command";
    const RecordedMessage* reply = w.host.spy.last(command::kSetStepPatterns);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->bytes.size(), 16 * sizeof(StepPattern));
    for (int32_t strip = 0; strip < 16; ++strip) {
        StepPattern got{};
        std::memcpy(&got, reply->bytes.data() + strip * sizeof(StepPattern), sizeof got);
        EXPECT_EQ(got.strip, strip);
        EXPECT_EQ(got.stepCount, 16);
        for (int32_t step = 0; step < 16; ++step)
            EXPECT_EQ(got.steps[step] != 0, strip == 5 && step % 4 == 0) << strip << " " << step;
    }
}

// A pattern for a strip that no note plays is answered as any pattern is, yet the strip keeps
// the pattern it had: an editor that asks later sees that one, beside the patterns other strips
// took, and the state saves that one.
TEST(CommandWiringTest, APatternForAStripNoNotePlaysIsNeitherTakenNorReported) {
    WiringHost w;
    ASSERT_TRUE(w.host.ok()) << w.host.error;
    ASSERT_EQ(w.host.sendRecord(command::kUpdateNotes, test::stepPatternOf(5, 8, {1, 6})), kResultOk);
    w.host.sendRecord(command::kAssignNote, NoteAssignment{41, -1});  // strip 6's only note
    const StateView before = w.state();
    ASSERT_EQ(before.noteTable[41], -1);

    EXPECT_EQ(w.host.sendRecord(command::kUpdateNotes, test::stepPatternOf(5, 16, {0, 2})), kResultOk);
    EXPECT_EQ(w.host.sendRecord(command::kUpdateNotes, test::stepPatternOf(9, 32, {31})), kResultOk);
    const StateView after = w.state();
    EXPECT_EQ(stateChanges(before, after), Changes{"pattern 9"}) << "strip 6 saves the pattern it had";
    EXPECT_EQ(after.patterns[5].stepCount, 8);

    w.host.spy.clear();
    w.host.sendInt(command::kGetStepPatterns, 1);
    const RecordedMessage* reply = w.host.spy.last(command::kSetStepPatterns);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->bytes.size(), 16 * sizeof(StepPattern));
    const auto reported = [&](int32_t strip) {
        StepPattern got{};
        std::memcpy(&got, reply->bytes.data() + strip * sizeof(StepPattern), sizeof got);
        std::vector<int> on;
        for (int step = 0; step < 128; ++step)
            if (got.steps[step] != 0)
                on.push_back(step);
        return std::make_pair(got.stepCount, on);
    };
    EXPECT_EQ(reported(5), std::make_pair(8, std::vector<int>{1, 6})) << "the pattern it had";
    EXPECT_EQ(reported(9), std::make_pair(32, std::vector<int>{31})) << "a strip with a note takes its pattern";
    EXPECT_EQ(reported(4), std::make_pair(16, std::vector<int>{}));
}

// "processpeak" cuts the selected strip's sample into columns from its zoom and position;
// "processpeak2" at the step and first frame the request gives.
TEST(CommandWiringTest, EachPeakRequestComputesItsOwnWay) {
    WiringHost w;
    ASSERT_TRUE(w.host.ok()) << w.host.error;
    auto request = std::make_unique<SampleDisplayBlock>();
    *request = SampleDisplayBlock{};
    request->strip = 0;
    request->columns = 200;
    request->step = 3.0;
    request->firstFrame = 10;
    const auto reply = [&](const char* command) {
        auto block = std::make_unique<SampleDisplayBlock>();
        w.host.spy.clear();
        EXPECT_EQ(w.host.sendRecord(command, *request), kResultOk);
        const RecordedMessage* message = w.host.spy.last(command::kSetSampleData);
        EXPECT_TRUE(message && message->bytes.size() == sizeof *block);
        if (message && message->bytes.size() == sizeof *block)
            std::memcpy(block.get(), message->bytes.data(), sizeof *block);
        return block;
    };
    // Strip 1's built-in sound: 4096 frames, shown whole at zoom 1 from position 0.
    const auto whole = reply(command::kProcessPeak);
    EXPECT_DOUBLE_EQ(whole->step, 4096.0 / 200.0 - 1.0 / 200.0) << "a short scan from frame 0 shrinks the step";
    EXPECT_DOUBLE_EQ(whole->framesPerColumnAtZoom1, 4096.0 / 200.0);
    EXPECT_EQ(whole->firstFrame, 0);
    const auto atStep = reply(command::kProcessPeak2);
    EXPECT_DOUBLE_EQ(atStep->step, 3.0);
    EXPECT_DOUBLE_EQ(atStep->framesPerColumnAtZoom1, 4096.0 / 200.0) << "kept from the previous request";
}

// "samplepreview" plays the file on the preview's output bus.
TEST(CommandWiringTest, SamplePreviewPlaysOnThePreviewBus) {
    WiringHost w;
    ASSERT_TRUE(w.host.ok() && w.host.prepare(44100.0, 256)) << w.host.error;
    w.host.instance->inputParameterChanges().addChange(param::kPreviewOut, 0, 4.0 / 15.0);
    ASSERT_TRUE(w.host.process(256));
    const std::string file = w.path("three/c.wav");
    EXPECT_EQ(w.host.sendBinary(command::kSamplePreview, file.data(), file.size()), kResultOk);
    ASSERT_TRUE(w.host.process(256));
    EXPECT_GT(w.host.peakOfBus(4, 256), 0.0f);
    EXPECT_EQ(w.host.peakOfBus(0, 256), 0.0f);
}

}  // namespace
}  // namespace skinthunder::plugintest
