// Blocks and setups a hostile host hands the processor: block lengths from negative to far
// beyond the prepared maximum, missing buses and channels, 64-bit flags on 32-bit buffers,
// process contexts with tempos, positions and signatures no music has, parameter changes
// for ids that do not exist with values that are no numbers, events with any pitch,
// velocity, offset and type; and every order of setup, activation, processing and blocks.
// The processor answers every call, renders only numbers into the buffers it was given and
// stays healthy.

#include "tests/hostile/HostileSupport.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace skinthunder::hostile {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
using plugintest::DirectBlock;
using plugintest::PluginHost;

// Negative lengths check nothing, and longer lengths check only the kCapacity frames the buffers
// really hold, through the clamp in the first test.
constexpr int32 kCapacity = 1024;  // every buffer the harness hands over holds this many frames

// Fills a block's lists and context with hostile content.
void makeHostile(DirectBlock& block, Random& random) {
    // Up to seven parameter changes per block. Their ids mix known parameters, ids just past
    // param::kCount, and arbitrary 32-bit values. Their sample offsets run from negative to well
    // past any block length.
    for (int n = static_cast<int>(random.below(8)); n > 0; --n) {
        const auto id = static_cast<ParamID>(random.chance(3) ? random.next() : random.below(param::kCount + 8));
        block.changes.addChange(id, random.between(-5, 2000), random.of(hostileDoubles()));
    }
    for (int n = static_cast<int>(random.below(12)); n > 0; --n) {
        Event event{};
        // Types below 3 are the SDK's note-on, note-off and data events; a full random value gives
        // type numbers that no event kind has.
        event.type = static_cast<uint16>(random.chance(4) ? random.next() : random.below(3));
        // Offsets run from negative to beyond kCapacity, or are any 32-bit value.
        event.sampleOffset = random.chance(3) ? static_cast<int32>(random.next()) : random.between(-10, 1100);
        // Narrowing a full random value to int16 gives negative pitches and pitches far above the
        // MIDI range, besides the ordinary 30 to 60.
        const auto pitch = static_cast<int16>(random.chance(3) ? random.next() : random.between(30, 60));
        const auto velocity = static_cast<float>(random.of(hostileDoubles()));
        // noteOn and noteOff share storage in Event, so only the member matching the type is
        // written; data and unknown types get the note-on fields.
        if (event.type == Event::kNoteOffEvent) {
            event.noteOff.pitch = pitch;
            event.noteOff.velocity = velocity;
        } else {
            event.noteOn.pitch = pitch;
            event.noteOn.velocity = velocity;
            // Any 32-bit length, negative ones included.
            event.noteOn.length = static_cast<int32>(random.next());
        }
        block.events.addEvent(event);
    }
    ProcessContext& context = block.context;
    // Arbitrary state flags, so the context claims any mix of valid and invalid fields.
    context.state = random.next();
    // Half the tempos are scaled up by a thousand; the next step may replace them with a tiny
    // positive tempo, where anything divided by the tempo becomes enormous.
    context.tempo = random.chance(2) ? random.of(hostileDoubles()) * 1e3 : random.of(hostileDoubles());
    if (random.chance(4))
        context.tempo = random.chance(2) ? 1e-13 : 1e-300;  // beats of ages
    context.projectTimeMusic = random.of(hostileDoubles()) * (random.chance(2) ? 1e6 : 1.0);
    context.barPositionMusic = random.of(hostileDoubles());
    // Sample positions are negated half the time, so the transport can sit before the project
    // start.
    context.projectTimeSamples = static_cast<int64>(random.next()) * (random.chance(2) ? -1 : 1);
    // A zero or negative numerator or denominator is possible here, whatever the hostile list
    // holds after narrowing to int32.
    context.timeSigNumerator = static_cast<int32>(random.of(hostileIntegers()));
    context.timeSigDenominator = static_cast<int32>(random.of(hostileIntegers()));
    // The context's rate bears no relation to the 44100 the processor was prepared with.
    context.sampleRate = random.of(hostileDoubles()) * 48000.0;
    context.cycleStartMusic = random.of(hostileDoubles());
    context.cycleEndMusic = random.of(hostileDoubles());
}

// Checks the first frames samples of every channel the block owns in its first buses buses,
// returning false at the first NaN or infinity. It reads block.pointers rather than the bus
// records, so buses whose channel pointers were nulled or whose channel count was cut are still
// checked. Requires frames to be no more than a channel holds.
bool framesAreNumbers(const DirectBlock& block, int32 buses, int32 frames) {
    for (int32 bus = 0; bus < buses; ++bus)
        for (const float* channel : block.pointers[static_cast<size_t>(bus)])
            for (int32 k = 0; k < frames; ++k)
                if (!std::isfinite(channel[k]))
                    return false;
    return true;
}

TEST(HostileProcess, HostileBlocksAndContextsRenderOnlyNumbers) {
    SCOPED_TRACE("SKINTHUNDER_HOSTILE_SEED=" + std::to_string(seed()));
    PluginHost host;
    // Prepared for at most 512 frames, so the lengths 513 and kCapacity exceed the prepared
    // maximum.
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 512)) << host.error;
    // Something to play on every strip, and patterns for the sequencers.
    for (int32_t strip = 0; strip < 16; ++strip) {
        StepPattern pattern{};
        pattern.strip = strip;
        pattern.stepCount = 1 + strip * 8;
        for (int32_t step = 0; step < pattern.stepCount; step += 1 + strip % 3)
            pattern.steps[step] = 1;
        host.sendRecord(command::kUpdateNotes, pattern);
    }
    IAudioProcessor* processor = host.instance->processor();
    Random random(seed());
    // INT32_MIN is written as -2147483647 - 1 because 2147483648 is not an int32 literal. The
    // values 511, 512 and 513 straddle the prepared maximum.
    const int32 lengths[] = {-2147483647 - 1, -1, 0, 1, 2, 31, 256, 511, 512, 513, kCapacity};

    for (int round = 0; round < rounds(1500); ++round) {
        // Room for 64-bit samples too: a host that says so hands over buffers of doubles.
        DirectBlock block(2 * kCapacity);
        // Buffers start out finite, so a non-number found later can only have come from the
        // processor.
        block.fill(9.0f);
        makeHostile(block, random);
        // Either one of the edge lengths above, or an ordinary length from 0 to the prepared 512.
        const int32 frames = random.chance(3) ? random.of(std::vector<int32>(std::begin(lengths), std::end(lengths)))
                                              : random.between(0, 512);
        ProcessData data;
        // 0 to 2 cover the SDK's realtime, prefetch and offline modes.
        data.processMode = static_cast<int32>(random.below(3));
        // A 64-bit flag on float buffers; the block's doubled size keeps a processor that writes
        // doubles inside its storage.
        data.symbolicSampleSize = random.chance(8) ? kSample64 : kSample32;
        data.numSamples = frames;
        data.numInputs = 0;
        data.inputs = nullptr;
        // Anything from none up to all 16 outputs the plug-in offers.
        data.numOutputs = static_cast<int32>(random.below(17));
        // outputs may be null while numOutputs is not zero.
        data.outputs = random.chance(16) ? nullptr : block.buses.data();
        // Each bus may separately lose its channel pointers or be cut to zero or one channel.
        for (auto& bus : block.buses) {
            if (random.chance(16)) {
                bus.channelBuffers32 = nullptr;
            } else if (random.chance(16)) {
                bus.numChannels = static_cast<int32>(random.below(2));
            }
        }
        // Each of the three inputs may be missing in any combination.
        data.inputParameterChanges = random.chance(10) ? nullptr : &block.changes;
        data.inputEvents = random.chance(10) ? nullptr : &block.events;
        data.processContext = random.chance(10) ? nullptr : &block.context;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(frames) + " frames");
        // Every combination must be answered with kResultOk, even negative lengths and null
        // outputs.
        ASSERT_EQ(processor->process(data), kResultOk);
        // Only 32-bit blocks are checked: after a 64-bit block the buffers hold doubles, whose
        // bytes read as floats need not be finite.
        if (data.symbolicSampleSize == kSample32 && data.outputs) {
            ASSERT_TRUE(framesAreNumbers(block, data.numOutputs, std::clamp(frames, 0, kCapacity)));
        }
        // Rounds 99, 199 and so on run the host's tick between blocks.
        if (round % 100 == 99)
            host.tick();
    }
    ASSERT_TRUE(expectHealthy(host, "hostile blocks"));
}

// Every order of the setup calls a host could make, with hostile arguments, and blocks and
// states in between. Single-threaded, as a host's calls are when it keeps to one thread.
TEST(HostileProcess, SetupCallsInAnyOrderWithHostileArguments) {
    SCOPED_TRACE("SKINTHUNDER_HOSTILE_SEED=" + std::to_string(seed()));
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    IComponent* component = host.instance->component();
    IAudioProcessor* processor = host.instance->processor();
    // Captured before any hostile call, so the default branch can always restore a known state.
    const std::vector<char> state = host.state();
    // Offset by one so this test's sequence differs from the first test's with the same seed.
    Random random(seed() + 1);
    // The last arrangement has every speaker bit set.
    const std::vector<SpeakerArrangement> arrangements = {SpeakerArr::kStereo, SpeakerArr::kMono, SpeakerArr::kEmpty,
                                                          SpeakerArr::k51, ~SpeakerArrangement{0}};

    for (int round = 0; round < rounds(1500); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        switch (random.below(9)) {
            case 0: {
                // The fields are, in order, process mode, sample size, maximum block and sample
                // rate. Every one of them may be hostile.
                ProcessSetup setup{static_cast<int32>(random.below(4)), random.chance(4) ? kSample64 : kSample32,
                                   static_cast<int32>(random.of(hostileIntegers())), random.of(hostileDoubles())};
                // Half the setups get a usable block size and rate, so later blocks also run
                // against a processor that really set up.
                if (random.chance(2)) {
                    setup.maxSamplesPerBlock = random.between(1, kCapacity);
                    setup.sampleRate = random.chance(2) ? 44100.0 : random.unit() * 1e6;
                }
                processor->setupProcessing(setup);
                break;
            }
            case 1:
                // Activation and processing are toggled in any order, unpaired, and repeated.
                component->setActive(random.chance(2));
                break;
            case 2:
                processor->setProcessing(random.chance(2));
                break;
            case 3: {
                // Zero to 19 output arrangements; an empty list is passed as null with a count of
                // 0.
                std::vector<SpeakerArrangement> outputs(random.below(20));
                for (SpeakerArrangement& arrangement : outputs)
                    arrangement = random.of(arrangements);
                processor->setBusArrangements(nullptr, 0, outputs.empty() ? nullptr : outputs.data(),
                                              static_cast<int32>(outputs.size()));
                break;
            }
            case 4:
                // Media type and direction 2 lie beyond the SDK's audio and event types and its
                // input and output directions. Bus indices are hostile integers.
                component->activateBus(static_cast<MediaType>(random.below(3)),
                                       static_cast<BusDirection>(random.below(3)),
                                       static_cast<int32>(random.of(hostileIntegers())), random.chance(2));
                break;
            case 5: {
                // These queries' answers are ignored; they must only return without harm for
                // out-of-range arguments.
                BusInfo info{};
                component->getBusInfo(static_cast<MediaType>(random.below(3)),
                                      static_cast<BusDirection>(random.below(3)),
                                      static_cast<int32>(random.of(hostileIntegers())), info);
                SpeakerArrangement arrangement = 0;
                processor->getBusArrangement(static_cast<BusDirection>(random.below(3)),
                                             static_cast<int32>(random.of(hostileIntegers())), arrangement);
                processor->canProcessSampleSize(static_cast<int32>(random.of(hostileIntegers())));
                break;
            }
            case 6: {
                DirectBlock block(kCapacity);
                makeHostile(block, random);
                const int32 frames = random.between(0, kCapacity);
                // Whatever setup the earlier rounds left, the block must be accepted.
                ASSERT_EQ(block.run(processor, frames, random.chance(2)), kResultOk);
                // All 16 buses the block owns must hold only numbers.
                ASSERT_TRUE(framesAreNumbers(block, 16, frames));
                break;
            }
            case 7:
                // Written as >= 0.0 so that a NaN parameter also fails, since every comparison
                // with NaN is false.
                ASSERT_EQ(plugintest::PluginHost::parameterInState(host.state(), 0) >= 0.0, true);
                break;
            default: {
                MemoryStream stream;
                int32 written = 0;
                // const_cast because MemoryStream::write takes a non-const buffer.
                stream.write(const_cast<char*>(state.data()), static_cast<int32>(state.size()), &written);
                // The saved state must be accepted after any sequence of setup calls.
                ASSERT_EQ(component->setState(&stream), kResultOk);
                break;
            }
        }
        // Rounds 0, 50, 100 and so on run the host's tick.
        if (round % 50 == 0)
            host.tick();
    }
    // Back to an ordinary set-up: the plug-in plays.
    component->setActive(false);
    std::vector<SpeakerArrangement> stereo(16, SpeakerArr::kStereo);
    ASSERT_EQ(processor->setBusArrangements(nullptr, 0, stereo.data(), 16), kResultOk);
    // Every output is re-activated, since case 4 may have switched some off.
    for (int32 bus = 0; bus < 16; ++bus)
        component->activateBus(kAudio, kOutput, bus, true);
    // A full unprepare and prepare at a new block size must bring back a playing plug-in.
    host.instance->unprepare();
    ASSERT_TRUE(host.prepare(44100.0, 256)) << host.error;
    ASSERT_TRUE(expectHealthy(host, "setup calls in any order"));
}

}  // namespace
}  // namespace skinthunder::hostile
