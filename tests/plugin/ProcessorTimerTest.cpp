// The processor's 10 ms timer: what one tick sends, in which order, with which payloads.

#include "plugin/vst3/Vellumkit3.h"
#include "tests/plugin/PluginTestHost.h"
#include "tests/support/HoldGate.h"
#include "tests/support/SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;

TEST(ProcessorTimerTest, EveryTickSendsScopesAndMeterWithTheirExactLayouts) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    host.tick();  // whatever start-up left pending
    host.spy.clear();
    host.tick();
    EXPECT_EQ(
        host.spy.commands(),
        (std::vector<std::string>{command::kAudioData, command::kScopeData, command::kScopeData, command::kScopeData,
                                  command::kScopeData, command::kScopeData, command::kScopeData, command::kScopeData,
                                  command::kScopeData, command::kScopeData, command::kScopeData, command::kScopeData,
                                  command::kScopeData, command::kScopeData, command::kScopeData, command::kScopeData,
                                  command::kScopeData, command::kMasterVuMeter, command::kPlayHead}))
        << "a quiet tick: no flags, stopped transport; strip 1 has a sample and zoom 1";
    EXPECT_TRUE(host.spy.last(command::kAudioData)->bytes.empty());

    // Sound on strips 1 and 2 for 3 blocks: scopes of 768 values, the meter's peak sums.
    host.instance->inputEvents().addNoteOn(0, 36, 1.0f);
    host.instance->inputEvents().addNoteOn(0, 37, 1.0f);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(host.process(256));
    host.spy.clear();
    host.tick();
    ASSERT_EQ(host.spy.last(command::kAudioData)->bytes.size(), 768u);
    const auto scopes = host.spy.all(command::kScopeData);
    ASSERT_EQ(scopes.size(), 16u);
    for (int32_t strip = 0; strip < 16; ++strip) {
        SCOPED_TRACE(strip);
        ASSERT_EQ(scopes[strip]->bytes.size(), 16392u);
        ScopeDataRecord record;
        std::memcpy(&record, scopes[strip]->bytes.data(), sizeof record);
        EXPECT_EQ(record.strip, strip);
        EXPECT_EQ(record.count, 768);
        bool zeroAfter = true;
        for (int32_t k = record.count; k < 16384; ++k)
            zeroAfter = zeroAfter && record.samples[k] == 0;
        EXPECT_TRUE(zeroAfter);
        bool any = false;
        for (int32_t k = 0; k < record.count; ++k)
            any = any || record.samples[k] != 0;
        EXPECT_EQ(any, strip < 2) << "only strips 1 and 2 sound";
    }
    ASSERT_EQ(host.spy.last(command::kMasterVuMeter)->bytes.size(), 8u);
    MasterMeterRecord meter;
    std::memcpy(&meter, host.spy.last(command::kMasterVuMeter)->bytes.data(), 8);
    EXPECT_GT(meter.left, 0.0f);
    EXPECT_GT(meter.right, 0.0f);

    // A second tick without blocks finds the rings and the peak sums drained.
    host.spy.clear();
    host.tick();
    EXPECT_TRUE(host.spy.last(command::kAudioData)->bytes.empty());
    std::memcpy(&meter, host.spy.last(command::kMasterVuMeter)->bytes.data(), 8);
    EXPECT_EQ(meter.left, 0.0f);
    ScopeDataRecord record;
    std::memcpy(&record, host.spy.all(command::kScopeData)[0]->bytes.data(), sizeof record);
    EXPECT_EQ(record.count, 0);

    // More than a ring's worth between ticks: at most 16383 values.
    for (int k = 0; k < 100; ++k)
        ASSERT_TRUE(host.process(256));
    host.spy.clear();
    host.tick();
    EXPECT_LE(host.spy.last(command::kAudioData)->bytes.size(), 16383u);
    EXPECT_GT(host.spy.last(command::kAudioData)->bytes.size(), 16000u);
}

// Every record's bytes after its samples are zero, also when the strip before it in the tick
// (or the last strip of the tick before) sent more sound.
TEST(ProcessorTimerTest, ScopeRecordsHoldZerosAfterTheirSamplesWhateverCameBefore) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    const std::string wav = host.dataHome.dataHome() + "/loud.wav";
    ASSERT_TRUE(test::writeMonoWav(wav, 44100, 44100, [](int i) { return i % 2 ? 0.9f : -0.9f; }));
    ASSERT_EQ(host.sendText(command::kImportCustomWav, {15, 0, wav}), kResultOk);  // strip 16
    host.instance->inputEvents().addNoteOn(0, 51, 1.0f);
    host.instance->inputEvents().addNoteOn(0, 36, 1.0f);
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(host.process(256));
    host.tick();
    const struct {
        int blocks;  // processed before the tick
        int32_t count;
    } ticks[] = {{1, 256}, {0, 0}};
    for (const auto& t : ticks) {
        SCOPED_TRACE(t.count);
        for (int k = 0; k < t.blocks; ++k)
            ASSERT_TRUE(host.process(256));
        host.spy.clear();
        host.tick();
        const auto scopes = host.spy.all(command::kScopeData);
        ASSERT_EQ(scopes.size(), 16u);
        for (int32_t strip = 0; strip < 16; ++strip) {
            SCOPED_TRACE(strip);
            ScopeDataRecord record;
            std::memcpy(&record, scopes[strip]->bytes.data(), sizeof record);
            EXPECT_EQ(record.count, t.count);
            EXPECT_EQ(std::count(record.samples + t.count, record.samples + 16384, int8_t(0)), 16384 - t.count);
            if (strip == 15 && t.count > 0) {
                EXPECT_NE(record.samples[0], 0) << "strip 16 sounds";
            }
        }
    }
}

// With every flag raised, one tick sends its messages in the fixed order.
TEST(ProcessorTimerTest, FlaggedMessagesComeInTheirOrderAndOnlyOnce) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    // Strip 1 selected, playing, zoomed to 0.5 at position 0.1.
    host.instance->inputParameterChanges().addChange(128, 0, 0.5);
    host.instance->inputParameterChanges().addChange(144, 0, 0.1);
    ASSERT_TRUE(host.process(256));
    host.tick();

    host.instance->transport().playing = true;
    host.instance->inputEvents().addNoteOn(0, 36, 1.0f);
    ASSERT_TRUE(host.process(256));
    host.instance->transport().playing = false;
    ASSERT_TRUE(host.process(256));  // stopped again: the sequencers stopped
    host.instance->transport().playing = true;
    ASSERT_TRUE(host.process(256));  // and playing once more
    std::vector<char> state = host.state();
    ASSERT_TRUE(host.instance->setComponentState(state));  // params restored (applied next block)
    ASSERT_TRUE(host.process(256));
    const uint8_t any = 0;
    ASSERT_EQ(host.sendBinary(command::kNeedUpdateDisplay, &any, 1), kResultOk);

    host.spy.clear();
    host.tick();
    // The restored parameters and step patterns come before the display record, so the editor
    // shows the record with the parameters it was made from (the selected strip, the pages).
    std::vector<std::string> expected = {command::kMidiNote,
                                         command::kSyncParam,
                                         command::kSetStepPatterns,
                                         command::kSetSampleInfoData,
                                         command::kUpdateDisplay,
                                         command::kSetSampleInfoData,
                                         command::kUpdateSampleDisplay,
                                         command::kStopSeqPlayBar,
                                         command::kHostPlaying,
                                         command::kAudioData};
    expected.insert(expected.end(), 16, command::kScopeData);
    expected.insert(expected.end(), {command::kMasterVuMeter, command::kPlayHead, command::kUpdateSeqPlayBar});
    EXPECT_EQ(host.spy.commands(), expected);
    EXPECT_EQ(host.spy.last(command::kHostPlaying)->intValue, 1);
    EXPECT_EQ(host.spy.last(command::kSetStepPatterns)->bytes.size(), 16u * 136u);
    EXPECT_EQ(host.spy.last(command::kUpdateSampleDisplay)->bytes.size(), 131136u);
    EXPECT_EQ(host.spy.last(command::kUpdateDisplay)->bytes.size(), 1128u);
    EXPECT_EQ(host.spy.last(command::kSetSampleInfoData)->bytes.back(), 0);

    // The play head: (play position / frames - position) / zoom, always behind the start
    // here because the kick has only just begun.
    const double playHead = host.spy.last(command::kPlayHead)->floatValue;
    EXPECT_GT(playHead, -0.2000001);
    EXPECT_LT(playHead, 1.0);

    // The flags were cleared: the next tick has only the every-tick messages.
    host.spy.clear();
    host.tick();
    EXPECT_EQ(host.spy.count(command::kMidiNote), 0u);
    EXPECT_EQ(host.spy.count(command::kUpdateDisplay), 0u);
    EXPECT_EQ(host.spy.count(command::kSyncParam), 0u);
    EXPECT_EQ(host.spy.count(command::kHostPlaying), 0u);
    EXPECT_EQ(host.spy.count(command::kScopeData), 16u);
    EXPECT_EQ(host.spy.count(command::kUpdateSeqPlayBar), 1u) << "while the host plays";

    // A zoom of 0 draws no play head.
    host.instance->inputParameterChanges().addChange(128, 0, 0.0);
    ASSERT_TRUE(host.process(256));
    host.spy.clear();
    host.tick();
    EXPECT_EQ(host.spy.count(command::kPlayHead), 0u);
}

// Ticks without a peer drop their messages and still drain the rings; note events wait
// in their ring until there is someone to tell.
TEST(ProcessorTimerTest, TicksWithoutAPeerDropTheirMessagesAndKeepNoteEvents) {
    test::ScopedDataHome home;
    vst3host::HostContext context;
    MessageSpy spy;
    IPtr<Vellumkit3> processor = owned(new Vellumkit3);
    ASSERT_EQ(processor->initialize(context.unknown()), kResultOk);
    SkinthunderSynth& engine = processor->engine();
    engine.postNoteEvent(1, 40, 0, 100);
    engine.flags.noteEventsPending = true;
    context.runLoop().pumpTimers(50);
    EXPECT_FALSE(engine.flags.noteEventsPending.load());

    processor->connect(&spy);
    engine.postNoteEvent(2, 40, 0, 0);
    engine.flags.noteEventsPending = true;
    context.runLoop().pumpTimers(10);
    ASSERT_EQ(spy.count(command::kMidiNote), 1u);
    EXPECT_EQ(spy.last(command::kMidiNote)->bytes.size(), 32u) << "both events, the first kept while alone";
    EXPECT_EQ(spy.count(command::kScopeData), 16u);
    processor->terminate();
    processor = nullptr;
    EXPECT_EQ(context.runLoop().timerCount(), 0u);
}

// The play head is the selected strip's play position over its frames, minus the strip's
// view position, divided by its zoom (both read in single precision).
TEST(ProcessorTimerTest, PlayHeadIsTheSelectedStripsPositionInViewUnits) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    const std::string wav = host.dataHome.dataHome() + "/long.wav";
    ASSERT_TRUE(test::writeMonoWav(wav, 44100, 10000, [](int i) { return 0.001f * (i % 11); }));
    ASSERT_EQ(host.sendText(command::kImportCustomWav, {2, 0, wav}), kResultOk);
    host.instance->inputParameterChanges().addChange(param::kSelectPad, 0, 2.0 / 15.0);
    host.instance->inputParameterChanges().addChange(param::kResampleMode + 2, 0, 0.0);  // read directly
    host.instance->inputParameterChanges().addChange(param::kSampleZoom + 2, 0, 0.5);
    host.instance->inputParameterChanges().addChange(param::kSamplePos + 2, 0, 0.1);
    ASSERT_TRUE(host.process(256));

    host.instance->inputEvents().addNoteOn(0, 38, 1.0f);  // strip 3
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(host.process(256));
    host.spy.clear();
    host.tick();
    ASSERT_NE(host.spy.last(command::kPlayHead), nullptr);
    // 768 frames of a 44100 Hz file played at 44100 Hz.
    const double expected = (768.0 / 10000.0 - static_cast<double>(0.1f)) / static_cast<double>(0.5f);
    EXPECT_DOUBLE_EQ(host.spy.last(command::kPlayHead)->floatValue, expected);
}

// The timer runs on the host's main thread: it must never wait while a random kit reads its
// files on the worker. Here the worker is held inside its file read while ticks run; the
// flagged display records still go out, and the kit's result follows once it ends.
TEST(ProcessorTimerTest, TicksNeverWaitForARandomKitThatReadsFiles) {
    test::ScopedDataHome home;
    const std::string folder = home.dataHome() + "/kit";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(test::writeMonoWav(folder + "/slow.wav", 44100, 500, [](int i) { return 0.001f * (i % 9); }));

    vst3host::HostContext context;
    MessageSpy spy;
    IPtr<Vellumkit3> processor = owned(new Vellumkit3);
    ASSERT_EQ(processor->initialize(context.unknown()), kResultOk);
    processor->connect(&spy);
    const std::vector<uint8_t> select = StripTextRecord{0, 0, folder}.encode();
    ASSERT_EQ(sendBinaryMessage(processor, context.unknown(), command::kSelectFolder, select.data(),
                                static_cast<uint32_t>(select.size())),
              kResultOk);

    test::HoldGate gate;
    processor->engine().setFileLoadObserver([&gate](const std::string&) { gate.arriveAndWait(); });
    sendIntMessage(processor, context.unknown(), command::kRandomAll, 1);
    ASSERT_TRUE(gate.waitForArrival());

    const uint8_t any = 0;
    ASSERT_EQ(sendBinaryMessage(processor, context.unknown(), command::kNeedUpdateDisplay, &any, 1), kResultOk);
    spy.clear();
    context.runLoop().pumpTimers(30);  // three ticks
    EXPECT_TRUE(gate.isHolding()) << "the ticks ran while the worker was still reading its file";
    EXPECT_FALSE(gate.openedByWatchdog());
    EXPECT_EQ(spy.count(command::kUpdateDisplay), 1u);
    EXPECT_EQ(spy.count(command::kUpdateSampleDisplay), 1u);
    EXPECT_EQ(spy.count(command::kScopeData), 48u);

    gate.open();
    processor->engine().waitForTask();
    processor->engine().setFileLoadObserver(nullptr);
    spy.clear();
    context.runLoop().pumpTimers(10);
    const RecordedMessage* info = spy.last(command::kSetSampleInfoData);
    ASSERT_NE(info, nullptr) << "the finished kit marks the display";
    EXPECT_EQ(decodeText(info->bytes.data(), info->bytes.size()), folder + "/slow.wav");

    processor->terminate();
}

}  // namespace
}  // namespace skinthunder::plugintest
