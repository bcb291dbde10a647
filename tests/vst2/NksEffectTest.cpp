// The native effect object with its editor side: host parameter changes reach the editor only
// at its idle call, a restored state brings every parameter to it, the editor's commands are
// direct calls, and preset files are read by the effect itself.

#include "editor/PresetFileFormat.h"
#include "plugin/core/MessageProtocol.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/StepPatternChunks.h"
#include "tests/support/TempDir.h"
#include "tests/vst2/EditorRecorder.h"
#include "tests/vst2/NksIds.h"
#include "tests/vst2/PresetFixture.h"
#include "tests/vst2/StdoutCapture.h"
#include "tools/vst2host/Host.h"
#include "vst2/Vellumkit3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace skinthunder::nkstest {
namespace {

using nks::Vellumkit3;

constexpr int kWavDisplay = 208;
constexpr int kRandomKit = 191;

// One effect on the headless host's callback, with host buffers for blocks of 256 frames;
// the engine reads `settings` as its settings file when it is made.
struct Effect {
    explicit Effect(const std::string& settings = std::string()) {
        if (!settings.empty()) {
            std::filesystem::create_directories(home.settingsFolder());
            std::ofstream(home.settingsFolder() + "/Skinthunder.conf") << settings;
        }
        effect = std::make_unique<Vellumkit3>(&vst2host::Host::callback);
        host.attach(effect->getAeffect());
        for (auto& channel : outputs)
            channel.assign(256, 0.0f);
        for (size_t c = 0; c < outputs.size(); ++c)
            pointers[c] = outputs[c].data();
    }
    ~Effect() { effect->attachEditor(nullptr, nullptr); }

    AEffect* aeffect() { return effect->getAeffect(); }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
        return aeffect()->dispatcher(aeffect(), opcode, index, value, ptr, 0.0f);
    }
    void resume() {
        aeffect()->dispatcher(aeffect(), effSetSampleRate, 0, 0, nullptr, 44100.0f);
        dispatch(effSetBlockSize, 0, 256);
        dispatch(effMainsChanged, 0, 1);
    }
    void process() { aeffect()->processReplacing(aeffect(), nullptr, pointers.data(), 256); }
    void setParameter(VstInt32 index, float value) { aeffect()->setParameter(aeffect(), index, value); }
    float getParameter(VstInt32 index) { return aeffect()->getParameter(aeffect(), index); }
    std::vector<uint8_t> chunk() {
        void* data = nullptr;
        const VstIntPtr size = dispatch(effGetChunk, 0, 0, &data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        return size > 0 ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
    }
    bool data(const char* command, const void* bytes, int64_t size) {
        return effect->handleMessage(Vellumkit3::kDataCommand, command, size, bytes);
    }
    bool text(const char* command, const std::string& text) { return data(command, text.data(), text.size()); }
    bool integer(const char* command, int64_t value) {
        return effect->handleMessage(Vellumkit3::kIntCommand, command, value, nullptr);
    }
    bool sounds(int channel) const {
        for (float x : outputs[static_cast<size_t>(channel)])
            if (x != 0.0f)
                return true;
        return false;
    }

    test::ScopedDataHome home;
    vst2host::Host host;
    std::unique_ptr<Vellumkit3> effect;
    std::array<std::vector<float>, 32> outputs;
    std::array<float*, 32> pointers{};
};

// A host change of "wav display" (208) to 1.0 reaches the open editor as the control's value
// and the waveform mode 3, but only at the editor's next idle call, whichever thread the host
// used; while the window is closed only the engine changes. An unchanged value is not sent.
TEST(NksEffectTest, HostParameterChangesReachTheEditorAtItsIdleCall) {
    Effect e;
    EditorRecorder editor;
    e.effect->attachEditor(&editor, &editor);

    std::thread([&] { e.setParameter(kWavDisplay, 1.0f); }).join();
    EXPECT_TRUE(editor.changes.empty()) << "nothing reaches the editor from the host's thread";
    e.effect->deliverToEditor();
    EXPECT_EQ(editor.lastValues()[kWavDisplay], 1.0f);
    EXPECT_EQ(editor.waveModes, std::vector<int32_t>{3});

    editor.changes.clear();
    e.setParameter(kWavDisplay, 1.0f);
    e.effect->deliverToEditor();
    EXPECT_TRUE(editor.changes.empty()) << "the value did not change";

    editor.open = false;
    e.setParameter(kWavDisplay, 0.0f);
    e.effect->deliverToEditor();
    EXPECT_EQ(e.getParameter(kWavDisplay), 0.0f);
    EXPECT_TRUE(editor.changes.empty()) << "a closed window is left alone";
    editor.open = true;

    // While the effect runs, the engine takes the value with the next block, the editor after.
    e.resume();
    std::thread([&] { e.setParameter(kPan1, 0.125f); }).join();
    e.effect->deliverToEditor();
    EXPECT_EQ(editor.lastValues().count(kPan1), 0u);
    e.process();
    e.effect->deliverToEditor();
    EXPECT_EQ(editor.lastValues()[kPan1], 0.125f);
}

// After a state restore the next idle call brings all 1184 parameters to the editor, the
// RANDOM KIT button (191) included, with the restored values.
TEST(NksEffectTest, AfterAStateRestoreTheEditorGetsEveryParameter) {
    Effect e;
    e.setParameter(kVolume1, 0.25f);
    e.setParameter(kPan1, 0.75f);
    const std::vector<uint8_t> state = e.chunk();
    e.setParameter(kVolume1, 0.5f);
    e.setParameter(kPan1, 0.5f);

    EditorRecorder editor;
    e.effect->attachEditor(&editor, &editor);
    ASSERT_EQ(e.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state.size()), const_cast<uint8_t*>(state.data())), 1);
    EXPECT_TRUE(editor.changes.empty());
    e.effect->deliverToEditor();
    const auto values = editor.lastValues();
    EXPECT_EQ(values.size(), 1184u);
    EXPECT_EQ(values.count(kRandomKit), 1u);
    EXPECT_EQ(values.at(kVolume1), 0.25f);
    EXPECT_EQ(values.at(kPan1), 0.75f);
}

// The play head follows the selected strip's sample; strip 16 has no built-in sound (0 frames),
// and selecting it moves the play head nowhere, least of all to a position that is no number.
TEST(NksEffectTest, ThePlayHeadMovesOnlyOverASampleWithFrames) {
    constexpr int kSelectPad = 178;  // selected strip round(15 x value)
    Effect e;
    EditorRecorder editor;
    e.effect->attachEditor(&editor, &editor);
    e.resume();
    e.process();
    e.effect->deliverToEditor();
    editor.playHeads.clear();

    e.setParameter(kSelectPad, 1.0f);
    e.process();
    e.effect->deliverToEditor();
    EXPECT_TRUE(editor.playHeads.empty()) << editor.playHeads.front();

    e.setParameter(kSelectPad, 0.0f);
    uint8_t note[4] = {0x90, 36, 100, 0};
    VstMidiEvent event{};
    event.type = kVstMidiType;
    event.byteSize = sizeof event;
    std::memcpy(event.midiData, note, 4);
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&event);
    e.dispatch(effProcessEvents, 0, 0, &list);
    for (int block = 0; block < 4; ++block)
        e.process();
    e.effect->deliverToEditor();
    ASSERT_FALSE(editor.playHeads.empty());
    // Strip 1's sound is 4096 frames at 28000 Hz: 1024 frames at 44100 Hz play 650.2 of them.
    EXPECT_NEAR(editor.playHeads.back(), 1024.0 * 28000.0 / 44100.0 / 4096.0, 0.002);
}

// handleMessage: kind 2 carries a named payload of `number` bytes, kind 1 a named value; any
// other kind, a missing name or a payload that cannot be read is refused.
TEST(NksEffectTest, CommandsAreDirectCallsOfTheirKind) {
    Effect e;
    EditorRecorder editor;
    e.effect->attachEditor(&editor, &editor);
    const uint8_t one = 1;
    const int32_t randomFlag[2] = {16, 1};  // "setisrnd" for strip 17: taken, changes nothing
    const struct {
        const char* what;
        int32_t kind;
        const char* command;
        int64_t number;
        const void* bytes;
        bool result;
    } cases[] = {
        {"a data command", Vellumkit3::kDataCommand, "needUpdateDisplay", 1, &one, true},
        {"a data command as an integer", Vellumkit3::kIntCommand, "needUpdateDisplay", 1, nullptr, false},
        {"an integer command", Vellumkit3::kIntCommand, "StopSound", 3, nullptr, true},
        {"an integer command as data", Vellumkit3::kDataCommand, "StopSound", 1, &one, false},
        {"kind 0", 0, "StopSound", 3, nullptr, false},
        {"kind 3", 3, "StopSound", 3, nullptr, false},
        {"no name", Vellumkit3::kIntCommand, nullptr, 3, nullptr, false},
        {"a fixed-size payload", Vellumkit3::kDataCommand, "setisrnd", 8, randomFlag, true},
        {"one byte short", Vellumkit3::kDataCommand, "setisrnd", 7, randomFlag, false},
        {"a negative size", Vellumkit3::kDataCommand, "setisrnd", -8, randomFlag, false},
        {"a size beyond 32 bits", Vellumkit3::kDataCommand, "setisrnd", (int64_t{1} << 32) + 8, randomFlag, false},
        {"bytes missing", Vellumkit3::kDataCommand, "setisrnd", 8, nullptr, false},
        {"an unknown name", Vellumkit3::kIntCommand, "nosuchcommand", 1, nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(e.effect->handleMessage(c.kind, c.command, c.number, c.bytes), c.result) << c.what;

    // Replies land in the editor during the call.
    e.integer("savecurrentpresetindex", 7);
    EXPECT_FALSE(e.integer("getcurrentpresetindex", 1));
    EXPECT_EQ(editor.presetIndex, 7);
    e.integer("getchunk", 1);
    EXPECT_EQ(editor.componentState, e.chunk());
    const int32_t assignment[2] = {60, 3};
    EXPECT_TRUE(e.data("assignatormidi", assignment, sizeof assignment));
    EXPECT_TRUE(e.integer("getmidiassign", 1));
    EXPECT_EQ(editor.table[60], 3);
}

// A pad command plays its strip at the next block, on the strip's bus.
TEST(NksEffectTest, APadCommandPlaysItsStripAtTheNextBlock) {
    Effect e;
    e.setParameter(kOutIndex1 + 2, 4.0f / 15.0f);  // strip 3 on bus 5
    e.resume();
    e.process();
    EXPECT_FALSE(e.sounds(8));
    EXPECT_TRUE(e.integer("PlaySound", 2));
    e.process();
    EXPECT_TRUE(e.sounds(8) && e.sounds(9));
    for (int c = 0; c < 32; ++c) {
        if (c != 8 && c != 9) {
            EXPECT_FALSE(e.sounds(c)) << c;
        }
    }
}

// Patterns painted in the editor (its "updatenotes" calls) are in the chunk the host saves: a
// new effect given that chunk plays them on the grid from the first block the host's transport
// plays, strip 1 on bus 1 and strip 2 on the bus it was routed to.
TEST(NksEffectTest, PaintedPatternsAreSavedAndANewEffectPlaysThemOnTheGrid) {
    const test::PaintedPattern painted[] = {{0, 16, {0, 4, 8, 12}}, {1, 32, {2, 19}}};
    Effect painter;
    painter.setParameter(kOutIndex1 + 1, 3.0f / 15.0f);  // strip 2 on bus 4
    for (const test::PaintedPattern& p : painted) {
        StepPattern pattern{};
        pattern.strip = p.strip;
        pattern.stepCount = p.stepCount;
        for (int step : p.steps)
            pattern.steps[step] = 1;
        ASSERT_TRUE(painter.data(command::kUpdateNotes, &pattern, sizeof pattern));
    }
    std::vector<uint8_t> state = painter.chunk();

    Effect player;
    ASSERT_EQ(player.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(state.size()), state.data()), 1);
    player.resume();
    std::vector<float> busOne, busFour;
    for (int block = 0; block < 689; ++block) {  // two bars, up to the block of the third's first step
        VstTimeInfo& time = player.host.time;
        time = VstTimeInfo{};
        time.samplePos = block * 256.0;
        time.sampleRate = 44100.0;
        time.tempo = 120.0;
        time.ppqPos = block * 256.0 / 22050.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstTimeSigValid;
        player.process();
        busOne.insert(busOne.end(), player.outputs[0].begin(), player.outputs[0].end());
        busFour.insert(busFour.end(), player.outputs[6].begin(), player.outputs[6].end());
    }
    EXPECT_TRUE(test::onGrid(test::onsets(busOne), test::stepFrames(painted[0], 2, 22050.0))) << "strip 1";
    EXPECT_TRUE(test::onGrid(test::onsets(busFour), test::stepFrames(painted[1], 2, 22050.0))) << "strip 2";
}

// A host that sets "RANDOM!" and returns it to 0 before the next block (the RANDOM KIT button
// clicked in random-button mode) has it taken once: pressed for a block, then released.
TEST(NksEffectTest, APressAndReleaseBeforeOneBlockIsTakenOnce) {
    Effect e;
    e.resume();
    e.process();
    int rises = 0;
    double last = e.effect->engine().parameter(kRandomKit);
    const auto blocks = [&](int count) {
        for (int k = 0; k < count; ++k) {
            e.process();
            const double now = e.effect->engine().parameter(kRandomKit);
            rises += last == 0.0 && now != 0.0 ? 1 : 0;
            last = now;
        }
    };
    e.setParameter(kRandomKit, 1.0f);
    e.setParameter(kRandomKit, 0.0f);
    blocks(4);
    EXPECT_EQ(rises, 1);
    EXPECT_EQ(last, 0.0);
    // Pressed in one block and released in a later one: still one press.
    e.setParameter(kRandomKit, 1.0f);
    blocks(2);
    e.setParameter(kRandomKit, 0.0f);
    blocks(2);
    EXPECT_EQ(rises, 2);
    EXPECT_EQ(last, 0.0);
}

// A click on "RANDOM!" makes one random kit wherever in it the host saves its chunk (hosts
// that take an undo snapshot at the end of an edit save while the press is held) or sets
// one. Each script is a click as the host delivers it, step by step:
//   1  the host sets 1.0, 0 it sets 0.0
//   |  a block, then the host's idle call and the random kit it starts, to its end
// and the host's chunk save (S) or restore (R, of the chunk saved before the click) is put
// before each step, after the last, and at every point at once. The kits are counted by the
// engine's history, which grows by one record for each kit and for each restore. (A host
// that sets 1.0 again after restoring a chunk, which holds RANDOM! released, presses anew:
// no restore in that script.)
TEST(NksEffectTest, EveryRandomKitClickMakesOneKitWhereverTheHostSavesOrSetsTheChunk) {
    const struct {
        const char* name;
        const char* script;
        const char* hostCalls;
    } clicks[] = {
        {"pressed and released before one block", "10|||", "SR"},
        {"pressed and released in blocks of their own", "1|0||", "SR"},
        {"released a block after the press was taken", "1||0||", "SR"},
        {"pressed over several blocks", "1|||0||", "SR"},
        {"pressed again in every block it is held", "1|1|1|0||", "S"},
    };
    for (const auto& click : clicks) {
        const std::string script = click.script;
        std::vector<std::string> variants;
        for (const char hostCall : std::string(click.hostCalls)) {
            for (size_t at = 0; at <= script.size(); ++at)
                variants.push_back(script.substr(0, at) + hostCall + script.substr(at));
            std::string everywhere(1, hostCall);
            for (const char step : script)
                everywhere += std::string(1, step) + hostCall;
            variants.push_back(everywhere);
        }
        for (const std::string& variant : variants) {
            SCOPED_TRACE(std::string(click.name) + ": " + variant);
            Effect e("[Plugin]\nrandom=1\n");
            SkinthunderSynth& engine = e.effect->engine();
            e.resume();
            const auto block = [&] {
                e.process();
                e.dispatch(effIdle);
                engine.waitForTask();
            };
            block();
            std::vector<uint8_t> before = e.chunk();
            const int32_t records = engine.historySize();
            for (const char step : variant) {
                switch (step) {
                    case '1': e.setParameter(kRandomKit, 1.0f); break;
                    case '0': e.setParameter(kRandomKit, 0.0f); break;
                    case '|': block(); break;
                    case 'S': {
                        const std::vector<uint8_t> saved = e.chunk();
                        double stored = -1.0;
                        ASSERT_GE(saved.size(), 16u + 8u * 1184u);
                        std::memcpy(&stored, saved.data() + 16 + 8 * kRandomKit, 8);
                        EXPECT_EQ(stored, 0.0) << "a saved chunk holds RANDOM! as 0";
                        break;
                    }
                    case 'R':
                        ASSERT_EQ(e.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(before.size()), before.data()), 1);
                        break;
                }
            }
            // A second of audio and a bit: a press the host never releases ends, too.
            for (int k = 0; k < 44100 * 12 / 10 / 256 + 2; ++k)
                block();
            const auto restores = static_cast<int32_t>(std::count(variant.begin(), variant.end(), 'R'));
            EXPECT_EQ(engine.historySize() - records, 1 + restores) << "one random kit";
            EXPECT_EQ(engine.parameter(kRandomKit), 0.0) << "released at the end";
        }
    }
}

// A pad whose strip no note plays previews the strip's file; the file is read on the main
// thread, at the host's next idle call, whether or not the editor's window is open.
TEST(NksEffectTest, APadWithoutANotePreviewsItsFileAtTheHostsNextIdleCall) {
    Effect e;
    const std::string wav = e.home.dataHome() + "/tone.wav";
    ASSERT_TRUE(test::writeMonoWav(wav, 44100, 20000, [](int) { return 0.5f; }));
    const std::vector<uint8_t> load = StripTextRecord{0, 0, wav}.encode();
    ASSERT_TRUE(e.data("importcustomwav3", load.data(), static_cast<int64_t>(load.size())));
    const int32_t unassign[2] = {36, -1};  // note 36 plays no strip: strip 1 has no note
    ASSERT_TRUE(e.data("assignatormidi", unassign, sizeof unassign));
    e.resume();
    const auto anySound = [&] {
        for (int c = 0; c < 32; ++c)
            if (e.sounds(c))
                return true;
        return false;
    };
    ASSERT_TRUE(e.integer("PlaySound", 0));
    e.process();
    e.process();
    EXPECT_FALSE(anySound()) << "the audio thread reads no file";
    e.dispatch(effIdle);
    e.process();
    EXPECT_TRUE(anySound());
}

// "loadvst3preset" reads the file here: the state is restored, the trace goes to standard
// output, and the open editor gets the new values at its next idle call. A class id in lower
// case is refused with nothing changed.
TEST(NksEffectTest, PresetFilesAreReadByTheEffectWithTheirTrace) {
    Effect source;
    source.setParameter(kVolume1, 0.25f);
    source.setParameter(kPan1, 0.75f);
    const std::vector<uint8_t> state = source.chunk();
    test::TempDir dir;
    const std::string path = dir.file("kit.vstpreset");
    const std::vector<uint8_t> file = buildPresetFile(kClassId, state.data(), state.size());
    ASSERT_TRUE(test::writeBytes(path, std::string(file.begin(), file.end())));

    Effect e;
    EditorRecorder editor;
    e.effect->attachEditor(&editor, &editor);
    const std::vector<uint8_t> before = e.chunk();
    {
        std::string lower = kClassId;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::vector<uint8_t> other = buildPresetFile(lower, state.data(), state.size());
        const std::string otherPath = dir.file("lower.vstpreset");
        ASSERT_TRUE(test::writeBytes(otherPath, std::string(other.begin(), other.end())));
        StdoutCapture out;
        EXPECT_FALSE(e.text("loadvst3preset", otherPath));
        EXPECT_EQ(out.text(), "header ID = VST3 \n");
        EXPECT_EQ(e.chunk(), before);
    }

    StdoutCapture out;
    EXPECT_TRUE(e.text("loadvst3preset", path));
    const std::string n = std::to_string(state.size());
    const std::string controllerOffset = std::to_string(48 + state.size());
    EXPECT_EQ(out.text(),
              "header ID = VST3 \nChUnK List : List \nentry count = 2 \nindex=0 \nchunk id = Comp \n"
              "offset to chunk data = 48 \nchunk size = " +
                  n +
                  "\nindex=1 \nchunk id = Cont \n"
                  "offset to chunk data = " +
                  controllerOffset + " \nchunk size = 32\n");
    EXPECT_EQ(e.getParameter(kVolume1), 0.25f);
    EXPECT_EQ(e.getParameter(kPan1), 0.75f);
    EXPECT_EQ(e.chunk(), state);
    EXPECT_TRUE(editor.changes.empty()) << "the editor hears of it at its idle call";
    e.effect->deliverToEditor();
    EXPECT_EQ(editor.lastValues().at(kVolume1), 0.25f);
    EXPECT_EQ(editor.lastValues().at(kPan1), 0.75f);
}

// Two component states in one file are taken in order; when the second is refused the first
// stays, the load answers false and the editor still shows what was taken.
TEST(NksEffectTest, APresetWithTwoStatesTakesBothInOrder) {
    Effect first;
    first.setParameter(kVolume1, 0.25f);
    const std::vector<uint8_t> a = first.chunk();
    Effect second;
    second.setParameter(kVolume1, 0.5f);
    const std::vector<uint8_t> b = second.chunk();
    test::TempDir dir;

    const struct {
        const char* what;
        std::vector<uint8_t> secondState;
        bool result;
        float volume;
    } cases[] = {
        {"both taken: the second decides", b, true, 0.5f},
        {"the second refused: the first stays", std::vector<uint8_t>(64, 0xEE), false, 0.25f},
    };
    for (const auto& c : cases) {
        Effect e;
        EditorRecorder editor;
        e.effect->attachEditor(&editor, &editor);
        const std::string path = dir.file("two.vstpreset");
        ASSERT_TRUE(test::writeBytes(path, buildFixture({{"Comp", a}, {"Comp", c.secondState}}).text()));
        StdoutCapture quiet;
        EXPECT_EQ(e.text("loadvst3preset", path), c.result) << c.what;
        EXPECT_EQ(e.getParameter(kVolume1), c.volume) << c.what;
        e.effect->deliverToEditor();
        EXPECT_EQ(editor.lastValues()[kVolume1], c.volume) << c.what;
    }
}

}  // namespace
}  // namespace skinthunder::nkstest
