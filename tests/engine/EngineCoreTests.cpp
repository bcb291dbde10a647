#include <unistd.h>

#include <cmath>

#include "engine/Sample.h"
#include "engine/StripEffects.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/HostileTrees.h"
#include "tests/support/Watchdog.h"

namespace skinthunder::test {
namespace {

using EngineCore = EngineFixture;

TEST_F(EngineCore, FreshEngineHasItsStartingValues) {
    EXPECT_EQ(engine->presetName(), "Default");
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(engine->stripName(s), std::to_string(s + 1));
        EXPECT_EQ(engine->stripColor(s), "#1CACF5FF");
        EXPECT_EQ(engine->stripRandom(s), 1);
        const double loopAndMode = s == 15 ? 1.0 : 0.0;
        EXPECT_EQ(engine->parameter(param::kLoop + s), loopAndMode) << s;
        EXPECT_EQ(engine->parameter(param::kStripMode + s), loopAndMode) << s;
    }
    struct Expected {
        int id;
        double value;
    };
    const Expected table[] = {
        {param::kSynthverbDry, 1.0},          {param::kSynthverbWet, static_cast<double>(0.6f)},
        {param::kOverdriveGain, 0.5},    {param::kVolume + 3, 1.0},
        {param::kPitch + 7, 0.5},        {param::kPan, 0.5},
        {param::kWavDisplay, 1.0 / 3.0}, {param::kReverbSize + 2, 0.6600000262260437},
        {param::kMasterVolume, 1.0},     {param::kTune, 0.5},
        {param::kDelaySync + 5, 1.0},    {param::kPhaserDepth + 9, 0.95},
        {param::kMiddleC, 1.0},          {1175, 1.0},
        {param::kVeloSens, 0.0},         {param::kFxType, 0.0},
    };
    for (const Expected& e : table)
        EXPECT_EQ(engine->parameter(e.id), e.value) << "id " << e.id;
}

// Every effect parameter of every strip, and the unused ids between and after them, start
// where the engine's table of starting values puts them (written out here by base id;
// "f" marks the single-precision constants). The controller tells hosts other defaults for
// rev1dry, rev1wet and overdrivegain; the engine keeps its own.
TEST_F(EngineCore, EveryEffectParameterStartsAtItsEngineValueOnEveryStrip) {
    struct Start {
        int base;
        double value;
    };
    const Start starts[] = {
        {467, 1.0},   {483, 0.5},   {499, 0.66f}, {515, 0.85f}, {531, 0.15f},  // REVERB
        {547, 1.0},   {563, 0.6f},  {579, 0.5},   {595, 0.5},                  // SYNTHVERB
        {611, 0.5},   {627, 0.8f},  {643, 0.5},   {659, 0.5},                  // DISTOFUZZ, RAGECLIP
        {675, 0.6f},  {691, 0.6f},  {707, 0.4f},  {723, 0.6f},                 // 4BAND-FUZZ
        {739, 0.7f},  {755, 0.4f},  {771, 0.3f},  {787, 0.12f}, {803, 0.0},    // ST CHORUS
        {819, 0.0},   {835, 1.0},   {851, 0.0},   {867, 0.0},                  // FILTER
        {883, 0.5},   {899, 0.5},                                              // OVERDRIVE
        {915, 0.47f}, {931, 0.1f},  {947, 0.2f},  {963, 0.9f},  {979, 0.75},   // FLANGER
        {1011, 0.5},  {1027, 0.75}, {1043, 0.5},  {1059, 0.25}, {1075, 0.5},   // DELAY
        {1091, 0.0},  {1107, 1.0},                                             // DELAY ping-pong, sync
        {1123, 0.5},  {1139, 0.7},  {1155, 0.95},                              // PHASER
    };
    std::vector<double> expected(1184 - 467, 0.0);
    for (const Start& start : starts)
        for (int s = 0; s < 16; ++s)
            expected[static_cast<size_t>(start.base + s - 467)] = start.value;
    expected[1175 - 467] = 1.0;  // no parameter, yet it starts at 1
    expected[1180 - 467] = 1.0;  // previewsmpvol
    expected[1183 - 467] = 1.0;  // middleC
    for (int id = 467; id < 1184; ++id)
        EXPECT_EQ(engine->parameter(id), expected[static_cast<size_t>(id - 467)]) << "id " << id;
}

// The engine hands the ids from rev3dry of strip 1 (467) to phaserdepth of strip 16 (1170)
// to the strip's effects, and no other id.
TEST(EngineEffectIds, EffectParametersAreExactlyTheIdsFromTheFirstReverbToTheLastPhaserBlock) {
    for (int id = -1; id <= 1184; ++id)
        EXPECT_EQ(StripEffects::isEffectParameter(id), id >= 467 && id <= 1170) << "id " << id;
}

TEST_F(EngineCore, ApplyParameterRefusesBadIdsValuesAndRepeats) {
    EXPECT_FALSE(engine->applyParameter(1184, 0.5));
    EXPECT_FALSE(engine->applyParameter(-1, 0.5));
    EXPECT_FALSE(engine->applyParameter(0, 1.0));  // already stored
    EXPECT_FALSE(engine->applyParameter(0, std::nan("")));
    EXPECT_FALSE(engine->applyParameter(0, INFINITY));
    EXPECT_EQ(engine->parameter(0), 1.0);
    EXPECT_TRUE(engine->applyParameter(0, 0.25));
    EXPECT_EQ(engine->parameter(0), 0.25);
    EXPECT_FALSE(engine->applyParameter(0, 0.25));
}

// Region points of a 1000-frame sample: each keeps to its side of its partner.
TEST_F(EngineCore, RegionPointsClampAgainstTheirPartners) {
    loadStrip(2, 1000, [](int) { return 0.0f; });
    Sample* sample = engine->stripSample(2);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->end.load(), 999);
    EXPECT_EQ(sample->loopEnd.load(), 999);

    set(param::kLoopStart + 2, 1.0);
    EXPECT_EQ(sample->loopStart.load(), 998);

    set(param::kLoopStart + 2, 0.01);
    EXPECT_EQ(sample->loopStart.load(), 10);
    set(param::kLoopEnd + 2, 0.0);
    EXPECT_EQ(sample->loopEnd.load(), 11);

    set(param::kEnd + 2, 0.0);
    EXPECT_EQ(sample->end.load(), 1);

    set(param::kEnd + 2, 0.5);
    set(param::kStart + 2, 1.0);
    EXPECT_EQ(sample->start.load(), 499);
    EXPECT_EQ(engine->parameter(param::kStart + 2), 1.0);  // the value is kept as sent
}

TEST_F(EngineCore, TinySamplesNeverGetNegativePoints) {
    for (int frames : {1, 2}) {
        loadStrip(4, frames, [](int) { return 0.5f; });
        Sample* sample = engine->stripSample(4);
        for (int id : {param::kStart, param::kEnd, param::kLoopStart, param::kLoopEnd})
            for (double value : {0.0, 0.3, 1.0, 0.7})
                set(id + 4, value);
        for (const auto* point : {&sample->start, &sample->end, &sample->loopStart, &sample->loopEnd}) {
            EXPECT_GE(point->load(), 0) << frames;
            EXPECT_LE(point->load(), frames - 1) << frames;
        }
        engine->noteOn(40, 127, 0, 0);
        const Block block = render();
        for (float v : block.left)
            EXPECT_TRUE(std::isfinite(v));
        engine->noteOff(40, 0, 0, 0);
        render();
    }
}

TEST_F(EngineCore, EffectTypeChangeActsOnlyOnARealChange) {
    const int id = param::kFxType + 3;  // slot 1 of strip 3
    EXPECT_TRUE(engine->applyParameter(id, 8.0 / 11.0));
    EXPECT_FALSE(engine->applyParameter(id, 8.0 / 11.0));
    // A different value that still rounds to the same type changes nothing else.
    EXPECT_TRUE(engine->applyParameter(id, 8.2 / 11.0));
}

TEST_F(EngineCore, RandomKitParameterNeedsTheSettingsKey) {
    set(param::kRandomKit, 1.0);
    engine->runMainThreadTasks();
    EXPECT_FALSE(engine->taskRunning());
    engine->waitForTask();
    EXPECT_EQ(engine->historySize(), 0);
}

TEST_F(EngineCore, TransportWithoutTempoFallsBackTo120) {
    TransportState host;
    host.tempoValid = false;
    host.tempo = 0.0;
    host.hostSampleRate = 48000.0;
    engine->setTransport(host);
    EXPECT_EQ(engine->transport().tempo, 120.0);
    EXPECT_DOUBLE_EQ(engine->transport().samplesPerBeat, 24000.0);
    EXPECT_TRUE(engine->transport().contextValid);
}

class EngineWithRandomKey : public ::testing::Test {
protected:
    ScopedDataHome home;
};

TEST_F(EngineWithRandomKey, RandomKitParameterStartsAKitOnTheMainThread) {
    const std::string folder = home.settingsFolder();
    ASSERT_EQ(system(("mkdir -p '" + folder + "/kicks'").c_str()), 0);
    ASSERT_TRUE(writeMonoWav(folder + "/kicks/a.wav", 44100, 100, [](int) { return 0.1f; }));
    ASSERT_TRUE(writeBytes(folder + "/Skinthunder.conf",
                           "[Plugin]\r\nrandom=yes\r\nsamplepath0=" + folder + "/kicks"));
    SkinthunderSynth engine;
    engine.prepare(44100.0, 256);
    engine.applyParameter(param::kRandomKit, 1.0);
    EXPECT_EQ(engine.historySize(), 0) << "nothing starts on the audio thread";
    engine.runMainThreadTasks();
    engine.waitForTask();
    EXPECT_EQ(engine.historySize(), 1);
    EXPECT_EQ(engine.stripSamplePath(0), folder + "/kicks/a.wav");
}

// A settings file too large to read (a sparse file of 2 GiB that begins with settings) is
// refused unread: the engine starts at once with the defaults, and neither its start nor a
// folder chosen later rewrites the file.
TEST(EngineSettingsFile, AFileTooLargeToReadGivesTheDefaultsAndIsNeverOverwritten) {
    ScopedDataHome home;
    const std::string folder = home.settingsFolder() + "/kicks";
    ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
    ASSERT_TRUE(writeMonoWav(folder + "/a.wav", 44100, 100, [](int) { return 0.1f; }));
    const std::string path = home.settingsFolder() + "/Skinthunder.conf";
    ASSERT_TRUE(writeBytes(path, "[Plugin]\r\nsamplepath0=" + folder + "\r\nisrandom3=0\r\nrandom=1\r\n"));
    ASSERT_EQ(::truncate(path.c_str(), off_t{2} << 30), 0);
    const FileStamp before = fileStamp(path);

    std::unique_ptr<SkinthunderSynth> engine;
    {
        Watchdog watchdog("making an engine with a settings file of 2 GiB");
        engine = std::make_unique<SkinthunderSynth>();
    }
    EXPECT_EQ(engine->stripFolder(0), "") << "nothing of the file was taken";
    EXPECT_TRUE(engine->stripFileList(0).empty());
    EXPECT_EQ(engine->stripRandom(3), 1);
    engine->prepare(44100.0, 256);
    engine->applyParameter(param::kRandomKit, 1.0);
    engine->runMainThreadTasks();
    engine->waitForTask();
    EXPECT_EQ(engine->historySize(), 0) << "without the file's random key RANDOM! starts no kit";

    ASSERT_TRUE(engine->setStripFolder(folder, 0));
    EXPECT_EQ(engine->stripFileList(0), std::vector<std::string>{folder + "/a.wav"}) << "the folder is taken";
    engine.reset();
    EXPECT_EQ(fileStamp(path), before) << "the file was never written";
}

}  // namespace
}  // namespace skinthunder::test
