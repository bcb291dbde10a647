// Audio through the real bundle: host notes and parameters, rates and block sizes, what
// the processor does with bad host input, and the sequencer following the transport.

#include "tests/plugin/PluginTestHost.h"
#include "tests/support/Signals.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;

// Every sample of every bus of the last `frames` frames is finite and not denormal; returns
// the largest magnitude.
float checkBlock(const PluginHost& host, int32_t frames) {
    float peak = 0.0f;
    for (int32_t bus = 0; bus < host.instance->outputBusCount(); ++bus) {
        for (int32_t c = 0; c < host.instance->outputBus(bus).numChannels; ++c) {
            const float* samples = host.instance->outputChannel(bus, c);
            for (int32_t k = 0; k < frames; ++k) {
                const float x = samples[k];
                if (!test::isFiniteAndNotSubnormal(x)) {
                    ADD_FAILURE() << "bus " << bus << " channel " << c << " frame " << k << ": " << x;
                    return std::numeric_limits<float>::infinity();
                }
                peak = std::max(peak, std::fabs(x));
            }
        }
    }
    return peak;
}

// All 16 strips of the built-in kit, spread over the 16 outputs and played together, at
// every rate and with blocks of every size (0 included): the output stays finite and free
// of denormals, and turns to exact silence once the sounds have ended.
TEST(ProcessorAudioTest, RatesAndBlockSizesGiveCleanOutputAndSilenceAfterTheSounds) {
    const int32_t blockSizes[] = {1, 17, 64, 512, 4096, 0};
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        SCOPED_TRACE(rate);
        PluginHost host;
        ASSERT_TRUE(host.ok() && host.prepare(rate, 4096)) << host.error;
        auto& instance = *host.instance;
        for (int32_t strip = 0; strip < 16; ++strip)
            instance.inputParameterChanges().addChange(112 + strip, 0, strip / 15.0);
        ASSERT_TRUE(host.process(64));
        for (int32_t note = 36; note <= 51; ++note)
            instance.inputEvents().addNoteOn(note - 36, static_cast<int16>(note), 0.9f);

        // Play for a second (the loop strip holds its note), then release every note.
        const auto run = [&](double seconds) {
            float peak = 0.0f;
            int64_t frames = 0;
            for (size_t i = 0; frames < static_cast<int64_t>(seconds * rate); ++i) {
                const int32_t n = blockSizes[i % std::size(blockSizes)];
                EXPECT_TRUE(host.process(n));
                peak = std::max(peak, checkBlock(host, n));
                frames += n;
            }
            return peak;
        };
        EXPECT_GT(run(1.0), 0.01f);
        for (int32_t note = 36; note <= 51; ++note)
            instance.inputEvents().addNoteOff(0, static_cast<int16>(note), 0.0f);
        run(4.0);
        EXPECT_EQ(run(0.5), 0.0f) << "the kit has died away";
        for (int32_t bus = 0; bus < 16; ++bus)
            EXPECT_EQ(instance.outputBus(bus).silenceFlags, 3u) << "bus " << bus;
        host.tick();
    }
}

// Bad host input is ignored or clamped, never rendered into noise or read out of bounds.
TEST(ProcessorAudioTest, BadNotesAndParameterChangesAreIgnoredOrClamped) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    auto& instance = *host.instance;
    const std::vector<char> before = host.state();

    // Pitches outside 0..127 play nothing and report nothing.
    instance.inputEvents().addNoteOn(0, -1, 1.0f);
    instance.inputEvents().addNoteOn(0, 128, 1.0f);
    instance.inputEvents().addNoteOn(0, 32767, 1.0f);
    instance.inputEvents().addNoteOff(0, -20, 1.0f);
    // Parameters: unknown ids, ids no parameter has, values that are not numbers.
    instance.inputParameterChanges().addChange(1184, 0, 0.5);
    instance.inputParameterChanges().addChange(0xFFFFFFFFu, 0, 0.5);
    instance.inputParameterChanges().addChange(183, 0, 0.5);
    instance.inputParameterChanges().addChange(1000, 0, 0.5);
    instance.inputParameterChanges().addChange(176, 0, std::numeric_limits<double>::quiet_NaN());
    instance.inputParameterChanges().addChange(0, 0, std::numeric_limits<double>::infinity());
    ASSERT_TRUE(host.process(256));
    EXPECT_EQ(host.peakOfBus(0, 256), 0.0f);
    host.tick();
    EXPECT_TRUE(noteEventsOf(host.spy).empty());
    EXPECT_EQ(host.state(), before) << "no parameter moved";

    // Out-of-range values are clamped into 0..1; two points of one id: the last counts.
    instance.inputParameterChanges().addChange(16, 0, 7.5);
    instance.inputParameterChanges().addChange(32, 0, -3.0);
    instance.inputParameterChanges().addChange(176, 10, 0.2);
    instance.inputParameterChanges().addChange(176, 200, 0.7);
    ASSERT_TRUE(host.process(256));
    const std::vector<char> after = host.state();
    EXPECT_EQ(PluginHost::parameterInState(after, 16), 1.0);
    EXPECT_EQ(PluginHost::parameterInState(after, 32), 0.0);
    EXPECT_EQ(PluginHost::parameterInState(after, 176), 0.7);

    // Offsets before the block or past its end land on its first or last frame; a velocity
    // outside 0..1 is clamped.
    instance.inputEvents().addNoteOn(-500, 36, 4.0f);
    instance.inputEvents().addNoteOn(100000, 38, -1.0f);
    ASSERT_TRUE(host.process(64));
    host.spy.clear();
    host.tick();
    const std::vector<NoteEvent> events = noteEventsOf(host.spy);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].note, 36);
    EXPECT_EQ(events[0].offset, 0);
    EXPECT_EQ(events[0].velocity, 127);
    EXPECT_EQ(events[1].note, 38);
    EXPECT_EQ(events[1].offset, 63);
    EXPECT_GT(host.peakOfBus(0, 64), 0.0f);
    EXPECT_GE(checkBlock(host, 64), 0.0f);
}

// A block without samples still takes its parameter changes and notes; the sequencers do
// not move.
TEST(ProcessorAudioTest, AnEmptyBlockAppliesParametersAndNotesButDoesNotAdvanceTheSequencers) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 512)) << host.error;
    auto& instance = *host.instance;
    instance.transport().playing = true;
    instance.inputParameterChanges().addChange(176, 0, 0.4);
    instance.inputEvents().addNoteOn(0, 40, 1.0f);
    ASSERT_TRUE(host.process(0));
    host.tick();
    EXPECT_EQ(PluginHost::parameterInState(host.state(), 176), 0.4);
    EXPECT_EQ(noteEventsOf(host.spy).size(), 1u);
    EXPECT_EQ(host.spy.count(command::kHostPlaying), 0u) << "the sequencers have not seen the transport";

    ASSERT_TRUE(host.process(512));
    host.spy.clear();
    host.tick();
    ASSERT_EQ(host.spy.count(command::kHostPlaying), 1u);
    EXPECT_EQ(host.spy.last(command::kHostPlaying)->intValue, 1);
}

// The step sequencer plays what "updatenotes" gave it, in time with the host's transport,
// and the controller learns of start, stop and position.
TEST(ProcessorAudioTest, StepPatternsFollowTheHostTransport) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    StepPattern pattern{};
    pattern.strip = 0;  // kick, note 36
    pattern.stepCount = 4;
    pattern.steps[0] = 1;
    pattern.steps[2] = 1;
    ASSERT_EQ(host.sendRecord(command::kUpdateNotes, pattern), kResultOk);

    auto& instance = *host.instance;
    instance.transport().tempo = 120.0;
    instance.transport().playing = true;
    // One bar at 120 BPM is 2 s: beats 0 and 2 are frames 0 and 44100.
    for (int32_t block = 0; block < 44100 * 2 / 256; ++block)
        ASSERT_TRUE(host.process(256));
    host.tick();
    std::vector<NoteEvent> ons;
    for (const NoteEvent& event : noteEventsOf(host.spy))
        if (event.kind == 1)
            ons.push_back(event);
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0].note, 36);
    EXPECT_EQ(ons[0].offset, 0);
    EXPECT_EQ(ons[1].offset, 44100 % 256);
    ASSERT_NE(host.spy.last(command::kHostPlaying), nullptr);
    EXPECT_EQ(host.spy.last(command::kHostPlaying)->intValue, 1);
    ASSERT_NE(host.spy.last(command::kUpdateSeqPlayBar), nullptr);
    // The position of the last block's start, in quarter notes.
    EXPECT_NEAR(host.spy.last(command::kUpdateSeqPlayBar)->floatValue, (44100 * 2 / 256 - 1) * 256 / 22050.0, 1e-9);

    instance.transport().playing = false;
    ASSERT_TRUE(host.process(256));
    host.spy.clear();
    host.tick();
    EXPECT_EQ(host.spy.count(command::kStopSeqPlayBar), 1u);
    EXPECT_EQ(host.spy.last(command::kStopSeqPlayBar)->floatValue, 0.0);
    EXPECT_EQ(host.spy.last(command::kHostPlaying)->intValue, 0);
    EXPECT_EQ(host.spy.count(command::kUpdateSeqPlayBar), 0u) << "no position while stopped";
}

// Blocks without a process context leave the transport as the last context set it; a
// block without outputs still consumes the pad commands.
TEST(ProcessorAudioTest, MissingContextOrOutputsKeepTheTransportAndConsumePads) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    StepPattern pattern{};
    pattern.strip = 1;  // snare, note 37, on every quarter note
    pattern.stepCount = 4;
    std::fill(pattern.steps, pattern.steps + 4, uint8_t(1));
    ASSERT_EQ(host.sendRecord(command::kUpdateNotes, pattern), kResultOk);

    Vst::IAudioProcessor* processor = host.instance->processor();
    DirectBlock block(256);
    block.context.state |= Vst::ProcessContext::kPlaying;
    ASSERT_EQ(block.run(processor, 256, true), kResultOk);
    host.tick();
    ASSERT_EQ(host.spy.last(command::kHostPlaying)->intValue, 1);
    // Two seconds without a context: the sequencer plays on.
    host.spy.clear();
    for (int32_t k = 0; k < 2 * 44100 / 256; ++k)
        ASSERT_EQ(block.run(processor, 256, false), kResultOk);
    host.tick();
    EXPECT_EQ(host.spy.count(command::kStopSeqPlayBar), 0u);
    EXPECT_EQ(host.spy.count(command::kHostPlaying), 0u);
    size_t snares = 0;
    for (const NoteEvent& event : noteEventsOf(host.spy))
        snares += event.kind == 1 && event.note == 37 ? 1 : 0;
    EXPECT_GE(snares, 3u);

    // No output buses: the pad plays (and is consumed) all the same.
    DirectBlock silent(256, 0);
    host.spy.clear();
    ASSERT_EQ(host.sendInt(command::kPlaySound, 2), kResultFalse);
    ASSERT_EQ(silent.run(processor, 256, false), kResultOk);
    ASSERT_EQ(block.run(processor, 256, false), kResultOk);
    host.tick();
    size_t pads = 0;
    for (const NoteEvent& event : noteEventsOf(host.spy))
        pads += event.kind == 1 && event.note == 38 ? 1 : 0;
    EXPECT_EQ(pads, 1u);
}

}  // namespace
}  // namespace skinthunder::plugintest
