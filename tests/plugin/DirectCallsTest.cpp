// The plug-in core driven the way the native VST2 effect drives it: the editor's commands are
// direct calls with a bool result, their replies land in the editor during the call, and the
// editor's idle call delivers the reports (without the sequencer play bar).

#include "plugin/core/EditorReports.h"
#include "plugin/core/PluginCore.h"
#include "tests/plugin/ControllerTestSupport.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace skinthunder::test {
namespace {

// A core with its editor side wired straight together, as in the native VST2 effect.
class DirectPlugin : public ParameterSync {
public:
    // Every member is built by the time this body runs. From here on, any reply or report the core
    // sends lands in the recording editor, including replies sent during a command call.
    DirectPlugin() { reports.setEditor(&editor); }

    // The size is narrowed to uint32_t for the command record. The handler's Answer becomes true
    // only for Ok, so every other answer reads as a failed call.
    bool binary(const char* name, const void* bytes, size_t size) {
        return answer(core.commands().handleBinary(DirectCommand::ofBinary(name, bytes, static_cast<uint32_t>(size))));
    }
    bool binary(const char* name, const std::vector<uint8_t>& bytes) {
        return binary(name, bytes.data(), bytes.size());
    }
    bool integer(const char* name, int64_t value) {
        return answer(core.commands().handleInt(DirectCommand::ofInt(name, value)));
    }
    // The text goes out as an encoded StripTextRecord with the given strip and 0 in its second
    // field, sent as an ordinary binary command.
    bool text(const char* name, int32_t strip, const std::string& text) {
        return binary(name, StripTextRecord{strip, 0, text}.encode());
    }

    // The reports call this with the restored values when a state is set. It copies exactly
    // param::kCount doubles, so values must hold at least that many.
    void syncParameters(const double* values) override { synced.assign(values, values + param::kCount); }

    // Members are built in declaration order and destroyed in reverse. The data home exists before
    // the core is made and outlives it. Each of reports, sink and core holds a reference to a
    // member declared before it.
    ScopedDataHome home;
    RecordingEditor editor;
    std::vector<double> synced;
    // The reports take this object as their parameter sync, so values from a restored state end up
    // in synced.
    EditorReports reports{*this};
    DirectReportSink sink{reports};
    // This core is built with the DirectCalls dialect and a sink that reaches the editor through
    // the reports.
    PluginCore core{sink, CommandHandler::Dialect::DirectCalls, TimerReports::Options{false}};

private:
    // Every answer other than Ok, whatever its kind, maps to false.
    static bool answer(CommandHandler::Answer a) { return a == CommandHandler::Answer::Ok; }
};

// The object's bytes are copied as they lie in memory, sizeof(T) of them. The handler therefore
// receives the record's exact layout.
template <class T>
std::vector<uint8_t> bytesOf(const T& record) {
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &record, sizeof(T));
    return bytes;
}

// The cases run in order and some depend on the ones before them. For example, the second
// "changestripname" fails because the first already set "Hat", and the second "removesample" fails
// because the first removed the imported sound.
TEST(DirectCallsTest, EveryCommandAnswersAsADirectCall) {
    DirectPlugin plugin;
    const std::string wav = plugin.home.dataHome() + "/hit.wav";
    // This writes 300 mono frames at 44100 Hz, each frame 0.01 × (i % 7); for example, frame 13 is
    // 0.06.
    ASSERT_TRUE(writeMonoWav(wav, 44100, 300, [](int i) { return 0.01f * (i % 7); }));
    auto peak = std::make_unique<SampleDisplayBlock>();
    *peak = SampleDisplayBlock{};
    peak->columns = 100;
    // The full block size is the size "processpeak" accepts; the request has 100 columns and every
    // other field is zero.
    std::vector<uint8_t> peakBytes(sizeof(SampleDisplayBlock));
    std::memcpy(peakBytes.data(), peak.get(), peakBytes.size());
    // This copy is one byte shorter than the block, so the same command must refuse it.
    std::vector<uint8_t> shortPeak(peakBytes.begin(), peakBytes.end() - 1);
    // Strip 3 gets 16 steps, all of them zero.
    StepPattern pattern{};
    pattern.strip = 3;
    pattern.stepCount = 16;

    struct Case {
        const char* name;
        std::function<bool()> call;
        bool result;
    };
    const Case cases[] = {
        {"needUpdateDisplay", [&] { return plugin.binary(command::kNeedUpdateDisplay, {0}); }, true},
        {"importcustomwav3", [&] { return plugin.text(command::kImportCustomWav, 2, wav); }, true},
        {"importcustomwav3, no file", [&] { return plugin.text(command::kImportCustomWav, 2, wav + "x"); }, false},
        {"selectfolder", [&] { return plugin.text(command::kSelectFolder, 2, plugin.home.dataHome()); }, true},
        {"changestripname", [&] { return plugin.text(command::kChangeStripName, 2, "Hat"); }, true},
        {"changestripname, unchanged", [&] { return plugin.text(command::kChangeStripName, 2, "Hat"); }, false},
        {"changestripcolor", [&] { return plugin.text(command::kChangeStripColor, 2, "#FF0000FF"); }, true},
        {"changeleftcolor", [&] { return plugin.text(command::kChangeLeftColor, 0, "#FF0000FF"); }, true},
        {"processpeak", [&] { return plugin.binary(command::kProcessPeak, peakBytes); }, true},
        {"processpeak, a byte short", [&] { return plugin.binary(command::kProcessPeak, shortPeak); }, false},
        {"setisrnd for strip 17",
         [&] {
             // Per the case's name, index 16 addresses strip 17.
             return plugin.binary(command::kSetIsRandom, bytesOf(RandomFlagRecord{16, 1}));
         },
         true},
        {"samplepreview, no file", [&] { return plugin.binary(command::kSamplePreview, wav.data(), 3); }, false},
        {"loadvst3preset without a reader", [&] { return plugin.binary(command::kLoadPresetFile, wav.data(), 4); },
         false},
        {"LoadVST3Preset is no direct command",
         [&] {
             // A state chunk sent under this name is refused as a direct call.
             const std::vector<uint8_t> chunk = plugin.core.engine().getStateChunk();
             return plugin.binary(command::kLoadPreset, chunk);
         },
         false},
        {"setpresetnamefrompath",
         [&] {
             // The path goes as three bytes with no terminating zero.
             return plugin.binary(command::kSetPresetNameFromPath, {'a', '.', 'b'});
         },
         true},
        {"changepresetname",
         [&] {
             return plugin.binary(command::kChangePresetName, {'N', 'e', 'w'});
         },
         true},
        {"assignatormidi",
         [&] {
             // Note 60 is assigned to 3; the next test reads that entry back from the editor's
             // table.
             return plugin.binary(command::kAssignNote, bytesOf(NoteAssignment{60, 3}));
         },
         true},
        {"updatenotes", [&] { return plugin.binary(command::kUpdateNotes, bytesOf(pattern)); }, true},
        {"no such command", [&] { return plugin.binary("nosuchcommand", {0}); }, false},
        {"PlaySound", [&] { return plugin.integer(command::kPlaySound, 3); }, true},
        {"StopSound", [&] { return plugin.integer(command::kStopSound, 3); }, true},
        {"wait4midi", [&] { return plugin.integer(command::kWaitForMidi, 3); }, true},
        {"stopwait4midi", [&] { return plugin.integer(command::kStopWaitForMidi, 1); }, true},
        {"getmidiassign", [&] { return plugin.integer(command::kGetMidiAssign, 1); }, true},
        {"getstepnotes", [&] { return plugin.integer(command::kGetStepPatterns, 1); }, true},
        {"removesample", [&] { return plugin.integer(command::kRemoveSample, 2); }, true},
        {"removesample, nothing left", [&] { return plugin.integer(command::kRemoveSample, 2); }, false},
        {"randomsample", [&] { return plugin.integer(command::kRandomSample, 2); }, false},
        {"randomall", [&] { return plugin.integer(command::kRandomAll, 1); }, false},
        {"undorandom", [&] { return plugin.integer(command::kUndoRandom, 1); }, false},
        {"redorandom", [&] { return plugin.integer(command::kRedoRandom, 1); }, false},
        {"previoussample", [&] { return plugin.integer(command::kPreviousSample, 2); }, false},
        {"nextsample", [&] { return plugin.integer(command::kNextSample, 2); }, false},
        {"autonamestrip", [&] { return plugin.integer(command::kAutoNameStrip, 1); }, false},
        {"resetnamestrip", [&] { return plugin.integer(command::kResetNameStrip, 1); }, false},
        {"savecurrentpresetindex", [&] { return plugin.integer(command::kSaveCurrentPresetIndex, 4); }, false},
        {"getcurrentpresetindex", [&] { return plugin.integer(command::kGetCurrentPresetIndex, 1); }, false},
        {"getchunk", [&] { return plugin.integer(command::kGetChunk, 1); }, false},
        {"no such integer command", [&] { return plugin.integer("nosuchcommand", 1); }, false},
    };
    // After each command the engine's task is waited for, so no work a command started overlaps
    // the next case.
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.name;
        plugin.core.engine().waitForTask();
    }
}

TEST(DirectCallsTest, RepliesLandInTheEditorDuringTheCall) {
    DirectPlugin plugin;
    // The call answers failure, yet the editor already holds the index reply, 0 before any save.
    EXPECT_FALSE(plugin.integer(command::kGetCurrentPresetIndex, 1));
    EXPECT_EQ(plugin.editor.presetIndex, 0) << "before any save";
    // Saving 7 and asking again makes the reply during the call carry 7.
    plugin.integer(command::kSaveCurrentPresetIndex, 7);
    plugin.integer(command::kGetCurrentPresetIndex, 1);
    EXPECT_EQ(plugin.editor.presetIndex, 7);

    plugin.integer(command::kGetChunk, 1);
    // The reply to "getchunk" is the engine's whole current state chunk.
    EXPECT_EQ(plugin.editor.componentState, plugin.core.engine().getStateChunk());

    plugin.binary(command::kAssignNote, bytesOf(NoteAssignment{60, 3}));
    plugin.integer(command::kGetMidiAssign, 1);
    // Only entry 60 changed: the assignment made just above maps it to 3, and entry 36 stays at 0.
    EXPECT_EQ(plugin.editor.receivedTable[60], 3);
    EXPECT_EQ(plugin.editor.receivedTable[36], 0);

    // Strip 9 gets 32 steps with only the last step set.
    StepPattern pattern{};
    pattern.strip = 9;
    pattern.stepCount = 32;
    pattern.steps[31] = 1;
    plugin.binary(command::kUpdateNotes, bytesOf(pattern));
    plugin.integer(command::kGetStepPatterns, 1);
    const auto shown = [&](const std::string& call) {
        return std::count(plugin.editor.calls.begin(), plugin.editor.calls.end(), call);
    };
    // The editor's call lists the strip and one digit per step: 31 zeros, then a 1.
    EXPECT_EQ(shown("setSequencerSteps 9 " + std::string(31, '0') + "1"), 1);
    // Row 8 was never edited, so it is shown with 16 zero steps.
    EXPECT_EQ(shown("setSequencerSteps 8 " + std::string(16, '0')), 1) << "the other rows empty";

    // The request asks for strip 0's display at 64 columns; the per-case message calls this "strip
    // 1".
    auto request = std::make_unique<SampleDisplayBlock>();
    *request = SampleDisplayBlock{};
    request->strip = 0;
    request->columns = 64;
    plugin.binary(command::kProcessPeak, request.get(), sizeof *request);
    EXPECT_EQ(plugin.editor.block->columns, 64);
    // The reply fills the editor's block in place during the call, with 4096 frames.
    EXPECT_EQ(plugin.editor.block->frames, 4096) << "strip 1's built-in sound";
    EXPECT_TRUE(std::find(plugin.editor.calls.begin(), plugin.editor.calls.end(), "redrawWaveformDisplay") ==
                plugin.editor.calls.end())
        << "a peak reply only fills the block";
}

TEST(DirectCallsTest, APresetNameChangeReachesTheEditorWithTheNextIdleCall) {
    DirectPlugin plugin;
    // A first tick delivers whatever was pending. Clearing the calls afterwards means only the
    // name change is left to observe.
    plugin.core.reports().tick();
    plugin.editor.calls.clear();
    EXPECT_TRUE(plugin.binary(command::kChangePresetName, {'D', 'u', 's', 't'}));
    EXPECT_TRUE(plugin.editor.calls.empty()) << "nothing is sent during the call";
    plugin.core.reports().tick();
    // The name change arrives only with the next tick, as the record's preset name.
    EXPECT_EQ(std::string(plugin.editor.lastRecord.presetName), "Dust");
}

TEST(DirectCallsTest, PresetFilesArriveByPathAtTheFormatsReader) {
    DirectPlugin plugin;
    std::vector<std::string> read;
    // The reader's bool becomes the command's answer; here only the good path succeeds.
    plugin.core.commands().setPresetFileReader([&](const std::string& path) {
        read.push_back(path);
        return path == "/presets/good.vstpreset";
    });
    const std::string good = "/presets/good.vstpreset";
    const std::string bad = "/presets/bad.vstpreset";
    // Each path is sent as its characters with no terminator, and both reach the reader in the
    // order sent.
    EXPECT_TRUE(plugin.binary(command::kLoadPresetFile, good.data(), good.size()));
    EXPECT_FALSE(plugin.binary(command::kLoadPresetFile, bad.data(), bad.size()));
    EXPECT_EQ(read, (std::vector<std::string>{good, bad}));
}

TEST(DirectCallsTest, TheIdleCallDeliversReportsWithoutThePlayBar) {
    DirectPlugin plugin;
    // One 256-frame block is run while the transport plays at musical time 2.0.
    plugin.core.engine().prepare(44100.0, 256);
    TransportState playing;
    playing.playing = true;
    playing.projectTimeMusicValid = true;
    playing.projectTimeMusic = 2.0;
    plugin.core.beginBlock(&playing, 256);
    plugin.core.endBlock(256);

    plugin.editor.calls.clear();
    // The tick sets hostPlaying and sends scope data for the 256 frames along with a meter peak of
    // 0. The assertions below confirm it sends no play-step call.
    plugin.core.reports().tick();
    EXPECT_TRUE(plugin.editor.hostPlaying);
    EXPECT_EQ(std::count(plugin.editor.calls.begin(), plugin.editor.calls.end(), "addMasterScopeData 256"), 1);
    EXPECT_EQ(std::count(plugin.editor.calls.begin(), plugin.editor.calls.end(), "showMasterMeterPeak 0"), 1);
    for (const std::string& call : plugin.editor.calls)
        EXPECT_EQ(call.find("setSequencerPlayStep"), std::string::npos) << call;

    // A restored state hands its values to the format's parameter sync, every id included.
    const std::vector<uint8_t> chunk = plugin.core.engine().getStateChunk();
    // The state's own chunk is set back. The next tick hands the values to syncParameters, all
    // param::kCount of them.
    ASSERT_TRUE(plugin.core.engine().setStateChunk(chunk.data(), static_cast<int32_t>(chunk.size())));
    plugin.core.reports().tick();
    ASSERT_EQ(plugin.synced.size(), static_cast<size_t>(param::kCount));
    EXPECT_EQ(plugin.synced[param::kPadVelocity], 1.0);
    EXPECT_EQ(plugin.synced[param::kRandomKit], 0.0);
}

}  // namespace
}  // namespace skinthunder::test
