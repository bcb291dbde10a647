// The processor as a host configures it: buses, arrangements, sample sizes, process setup,
// context requirements, and the blocks a host should never send.

#include "plugin/vst3/Vellumkit3.h"
#include "tests/plugin/PluginTestHost.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace skinthunder::plugintest {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

std::string nameOf(const BusInfo& info) {
    std::string text;
    for (const TChar* c = info.name; *c; ++c)
        text.push_back(static_cast<char>(*c));
    return text;
}

TEST(ProcessorSetupTest, DeclaresSixteenStereoOutputsAndTheTwoEventBuses) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    IComponent* component = host.instance->component();
    EXPECT_EQ(component->getBusCount(kAudio, kInput), 0);
    ASSERT_EQ(component->getBusCount(kAudio, kOutput), 16);
    for (int32 bus = 0; bus < 16; ++bus) {
        BusInfo info{};
        ASSERT_EQ(component->getBusInfo(kAudio, kOutput, bus, info), kResultOk);
        EXPECT_EQ(nameOf(info), "Out " + std::to_string(bus + 1));
        EXPECT_EQ(info.channelCount, 2);
        EXPECT_EQ(info.busType, kMain);
        EXPECT_EQ(info.flags & BusInfo::kDefaultActive, static_cast<uint32>(BusInfo::kDefaultActive));
    }
    ASSERT_EQ(component->getBusCount(kEvent, kInput), 1);
    ASSERT_EQ(component->getBusCount(kEvent, kOutput), 1);
    BusInfo midiIn{}, midiOut{};
    component->getBusInfo(kEvent, kInput, 0, midiIn);
    component->getBusInfo(kEvent, kOutput, 0, midiOut);
    EXPECT_EQ(nameOf(midiIn), "MIDI In");
    EXPECT_EQ(midiIn.channelCount, 16);
    EXPECT_EQ(nameOf(midiOut), "MIDI Out Skinthunder");
    EXPECT_EQ(midiOut.channelCount, 16);

    // A second initialisation is refused and adds no buses.
    EXPECT_EQ(component->initialize(host.context.unknown()), kResultFalse);
    EXPECT_EQ(component->getBusCount(kAudio, kOutput), 16);

    IAudioProcessor* processor = host.instance->processor();
    EXPECT_EQ(processor->getLatencySamples(), 0u);
    EXPECT_EQ(processor->getTailSamples(), 0u);
    FUnknownPtr<IProcessContextRequirements> requirements(processor);
    ASSERT_TRUE(requirements);
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0x7FFu);
}

TEST(ProcessorSetupTest, AcceptsOnlySixteenMonoOrStereoOutputsAndNoInputs) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    IAudioProcessor* processor = host.instance->processor();

    struct Case {
        const char* name;
        std::vector<SpeakerArrangement> inputs;
        std::vector<SpeakerArrangement> outputs;
        bool accepted;
    };
    const std::vector<SpeakerArrangement> stereo(16, SpeakerArr::kStereo);
    auto with = [&](size_t index, SpeakerArrangement arrangement) {
        std::vector<SpeakerArrangement> list = stereo;
        list[index] = arrangement;
        return list;
    };
    const Case cases[] = {
        {"16 stereo", {}, stereo, true},
        {"first mono", {}, with(0, SpeakerArr::kMono), true},
        {"all mono", {}, std::vector<SpeakerArrangement>(16, SpeakerArr::kMono), true},
        {"first 5.1", {}, with(0, SpeakerArr::k51), false},
        {"a later bus quadro", {}, with(9, SpeakerArr::kStereoSurround), false},
        {"no channels", {}, with(0, SpeakerArr::kEmpty), false},
        {"15 outputs", {}, std::vector<SpeakerArrangement>(15, SpeakerArr::kStereo), false},
        {"17 outputs", {}, std::vector<SpeakerArrangement>(17, SpeakerArr::kStereo), false},
        {"an input", {SpeakerArr::kStereo}, stereo, false},
        {"nothing", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SpeakerArrangement> inputs = c.inputs;
        std::vector<SpeakerArrangement> outputs = c.outputs;
        const tresult result = processor->setBusArrangements(
            inputs.empty() ? nullptr : inputs.data(), static_cast<int32>(inputs.size()),
            outputs.empty() ? nullptr : outputs.data(), static_cast<int32>(outputs.size()));
        EXPECT_EQ(result == kResultOk, c.accepted);
        SpeakerArrangement first = 0;
        processor->getBusArrangement(kOutput, 0, first);
        if (c.accepted) {
            EXPECT_EQ(first, outputs[0]);
        }
    }
    // A refused arrangement left the last accepted one in place.
    SpeakerArrangement first = 0;
    processor->getBusArrangement(kOutput, 0, first);
    EXPECT_EQ(first, SpeakerArr::kMono);
}

TEST(ProcessorSetupTest, RefusesSixtyFourBitProcessingAndImpossibleSetups) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    IAudioProcessor* processor = host.instance->processor();
    EXPECT_EQ(processor->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(processor->canProcessSampleSize(kSample64), kResultFalse);

    ProcessSetup setup{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(processor->setupProcessing(setup), kResultFalse);
    // Rates from 8 kHz to 768 kHz and blocks of up to 65536 samples.
    struct Case {
        int32 block;
        double rate;
        tresult result;
    };
    const Case cases[] = {
        {0, 48000.0, kResultFalse},    {512, 0.0, kResultFalse},       {512, std::nan(""), kResultFalse},
        {-3, 44100.0, kResultFalse},   {512, 1e-300, kResultFalse},    {512, 7999.0, kResultFalse},
        {512, 768001.0, kResultFalse}, {512, 1e12, kResultFalse},      {512, HUGE_VAL, kResultFalse},
        {512, -44100.0, kResultFalse}, {65537, 44100.0, kResultFalse}, {0x7FFFFFFF, 44100.0, kResultFalse},
        {512, 8000.0, kResultOk},      {512, 768000.0, kResultOk},     {65536, 44100.0, kResultOk},
        {1, 44100.0, kResultOk},
    };
    for (const Case& c : cases) {
        ProcessSetup candidate{kRealtime, kSample32, c.block, c.rate};
        EXPECT_EQ(processor->setupProcessing(candidate), c.result) << c.block << " " << c.rate;
    }
    setup.symbolicSampleSize = kSample32;
    EXPECT_EQ(processor->setupProcessing(setup), kResultOk);
}

// A refused setup leaves the last accepted one in place: activation prepares the engine
// for that one.
TEST(ProcessorSetupTest, ARefusedSetupKeepsTheAcceptedOne) {
    test::ScopedDataHome home;
    vst3host::HostContext context;
    IPtr<Vellumkit3> processor = owned(new Vellumkit3);
    ASSERT_EQ(processor->initialize(context.unknown()), kResultOk);
    ProcessSetup good{kRealtime, kSample32, 333, 48000.0};
    ASSERT_EQ(processor->setupProcessing(good), kResultOk);
    for (ProcessSetup bad :
         {ProcessSetup{kRealtime, kSample32, 512, 1e-300}, ProcessSetup{kRealtime, kSample32, 0x7FFFFFFF, 44100.0}})
        EXPECT_EQ(processor->setupProcessing(bad), kResultFalse);
    ASSERT_EQ(processor->setActive(true), kResultOk);
    EXPECT_EQ(processor->engine().sampleRate(), 48000.0);
    EXPECT_EQ(processor->engine().maxBlockSize(), 333);
    processor->setActive(false);
    processor->terminate();
}

// Lists whose counts lie: they claim INT32_MAX entries and give a few, or give the same
// entry again and again. A block reads up to the first entry a list cannot give, and never
// more queues than there are parameter ids.
class LyingChanges final : public IParameterChanges {
public:
    LyingChanges(int32 real, bool repeat) : realQueues(real), repeatForever(repeat) { queue.addChange(0, 0, 0.5); }
    int32 PLUGIN_API getParameterCount() override { return 0x7FFFFFFF; }
    IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
        ++asked;
        if (repeatForever || index < realQueues)
            return queue.getParameterData(0);
        return nullptr;
    }
    IParamValueQueue* PLUGIN_API addParameterData(const ParamID&, int32&) override { return nullptr; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int64_t asked = 0;

private:
    vst3host::ParameterChanges queue;
    int32 realQueues;
    bool repeatForever;
};

class LyingEvents final : public IEventList {
public:
    LyingEvents(int32 real, bool repeat) : realEvents(real), repeatForever(repeat) {}
    int32 PLUGIN_API getEventCount() override { return 0x7FFFFFFF; }
    tresult PLUGIN_API getEvent(int32 index, Event& e) override {
        ++asked;
        if (!repeatForever && index >= realEvents)
            return kResultFalse;
        e = Event{};
        e.type = Event::kNoteOffEvent;
        e.noteOff.pitch = 36;
        return kResultOk;
    }
    tresult PLUGIN_API addEvent(Event&) override { return kResultFalse; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int64_t asked = 0;

private:
    int32 realEvents;
    bool repeatForever;
};

TEST(ProcessorSetupTest, ListsThatLieAboutTheirSizeAreReadOnlyAsFarAsTheyGo) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    for (bool repeat : {false, true}) {
        SCOPED_TRACE(repeat ? "the same entry forever" : "three entries");
        LyingChanges changes(3, repeat);
        LyingEvents events(3, repeat);
        DirectBlock block(256);
        ProcessData data;
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = 256;
        data.numOutputs = 16;
        data.outputs = block.buses.data();
        data.inputParameterChanges = &changes;
        data.inputEvents = &events;
        data.processContext = &block.context;
        ASSERT_EQ(host.instance->processor()->process(data), kResultOk);
        if (repeat) {
            EXPECT_LE(changes.asked, 1184) << "one queue per parameter id at most";
            EXPECT_LE(events.asked, 1 << 16);
        } else {
            EXPECT_EQ(changes.asked, 4) << "three queues, then the one it could not give";
            EXPECT_EQ(events.asked, 4);
        }
    }
    host.tick();
    EXPECT_EQ(PluginHost::parameterInState(host.state(), 0), 0.5) << "the queues it gave were applied";
}

// A host that still sends 64-bit buffers gets silence there, and the block's notes and
// parameters still reach the engine.
TEST(ProcessorSetupTest, SixtyFourBitBlocksAreSilencedAndTheRestOfTheBlockRuns) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
    DirectBlock block(256);
    std::vector<std::vector<double>> wide(16, std::vector<double>(2 * 256, 7.0));
    std::vector<std::vector<double*>> widePointers(16);
    for (int32 bus = 0; bus < 16; ++bus) {
        widePointers[bus] = {wide[bus].data(), wide[bus].data() + 256};
        block.buses[bus].channelBuffers64 = widePointers[bus].data();
    }
    block.symbolicSampleSize = kSample64;
    block.changes.addChange(176, 0, 0.25);  // master volume
    block.events.addNoteOn(0, 36, 1.0f);
    ASSERT_EQ(block.run(host.instance->processor(), 256), kResultOk);
    for (int32 bus = 0; bus < 16; ++bus) {
        EXPECT_EQ(block.buses[bus].silenceFlags, 3u);
        for (int32 k = 0; k < 256; ++k)
            ASSERT_EQ(wide[bus][k], 0.0) << "bus " << bus;
    }
    host.tick();
    EXPECT_EQ(PluginHost::parameterInState(host.state(), 176), 0.25);
    const auto events = noteEventsOf(host.spy);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].note, 36);
}

// Blocks the host did not prepare for: longer than the maximum, negative, or empty.
TEST(ProcessorSetupTest, UnpreparedBlockLengthsLeaveNoStaleMemory) {
    PluginHost host;
    ASSERT_TRUE(host.ok() && host.prepare(44100.0, 128)) << host.error;
    IAudioProcessor* processor = host.instance->processor();
    DirectBlock block(512);

    // A sounding kit first, so that a stale or half-rendered buffer would show.
    block.events.addNoteOn(0, 36, 1.0f);
    block.events.addNoteOn(0, 38, 1.0f);
    ASSERT_EQ(block.run(processor, 128), kResultOk);
    EXPECT_FALSE(block.busIsZero(0, 128));

    block.fill(0.5f);
    ASSERT_EQ(block.run(processor, 512), kResultOk);
    for (int32 bus = 0; bus < 16; ++bus) {
        EXPECT_TRUE(block.busIsZero(bus, 512)) << "bus " << bus;
        EXPECT_EQ(block.buses[bus].silenceFlags, 3u) << "true silence is flagged";
    }

    block.fill(0.5f);
    ASSERT_EQ(block.run(processor, -5), kResultOk);
    ASSERT_EQ(block.run(processor, 0), kResultOk);
    EXPECT_EQ(block.channel(0, 0)[0], 0.5f) << "no frames, nothing written";

    // Normal blocks afterwards play on.
    ASSERT_EQ(block.run(processor, 128), kResultOk);
    EXPECT_FALSE(block.busIsZero(0, 128));
    EXPECT_EQ(block.buses[0].silenceFlags, 0u);
    EXPECT_TRUE(block.busIsZero(5, 128));
    EXPECT_EQ(block.buses[5].silenceFlags, 3u);
}

// Silence flags come from the rendered data of each bus, mono buses included.
TEST(ProcessorSetupTest, SilenceFlagsFollowTheRenderedDataOfEachBus) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    std::vector<SpeakerArrangement> arrangements(16, SpeakerArr::kStereo);
    arrangements[1] = SpeakerArr::kMono;
    ASSERT_EQ(host.instance->processor()->setBusArrangements(nullptr, 0, arrangements.data(), 16), kResultOk);
    ASSERT_TRUE(host.prepare(48000.0, 256)) << host.error;

    // Strip 2 (note 37) goes to output 2, a mono bus.
    DirectBlock block(256);
    block.buses[1].numChannels = 1;
    block.changes.addChange(112 + 1, 0, 1.0 / 15.0);
    ASSERT_EQ(block.run(host.instance->processor(), 256), kResultOk);
    block.events.addNoteOn(0, 37, 1.0f);
    block.fill(0.25f);
    ASSERT_EQ(block.run(host.instance->processor(), 256), kResultOk);
    EXPECT_EQ(block.buses[0].silenceFlags, 3u);
    EXPECT_TRUE(block.busIsZero(0, 256));
    EXPECT_EQ(block.buses[1].silenceFlags, 0u);
    EXPECT_FALSE(block.busIsZero(1, 256));
    for (int32 bus = 2; bus < 16; ++bus)
        EXPECT_EQ(block.buses[bus].silenceFlags, 3u) << "bus " << bus;
}


// The flags come from what the engine mixed onto each bus, never from looking at the data,
// so they are checked against the data here: in blocks of many lengths, with kit notes
// routed to several outputs (one of them mono), a strip with a REVERB whose tail outlives
// its voice and strips whose notes die away, an output flagged silent holds nothing but
// zeros (stale host data included); the outputs nothing reaches are flagged; the reverb's
// output is not flagged while its slot runs; and once everything rests every one is.
// Outputs and strips are counted from 0 here.
TEST(ProcessorSetupTest, SilenceFlagsNeverClaimSilenceOverSound) {
    PluginHost host;
    ASSERT_TRUE(host.ok()) << host.error;
    std::vector<SpeakerArrangement> arrangements(16, SpeakerArr::kStereo);
    arrangements[3] = SpeakerArr::kMono;
    ASSERT_EQ(host.instance->processor()->setBusArrangements(nullptr, 0, arrangements.data(), 16), kResultOk);
    ASSERT_TRUE(host.prepare(44100.0, 512)) << host.error;
    IAudioProcessor* processor = host.instance->processor();
    DirectBlock block(512);
    block.buses[3].numChannels = 1;

    // Strip 0 (note 36) and strip 3 (note 39) on output 1; strip 1 (note 37), with a
    // REVERB in its first slot, on output 2; strip 2 (note 38) on the mono output 3. The
    // other strips stay on output 0 and play nothing; strip 15 stops looping.
    block.changes.addChange(112 + 0, 0, 1.0 / 15.0);
    block.changes.addChange(112 + 3, 0, 1.0 / 15.0);
    block.changes.addChange(112 + 1, 0, 2.0 / 15.0);
    block.changes.addChange(112 + 2, 0, 3.0 / 15.0);
    block.changes.addChange(338 + 1, 0, 2.0 / 11.0);
    block.changes.addChange(209 + 15, 0, 0.0);
    block.changes.addChange(289 + 15, 0, 0.0);
    ASSERT_EQ(block.run(processor, 512), kResultOk);

    const auto silentOutput = [&](int32_t bus, int32_t frames) {
        for (int32_t c = 0; c < block.buses[bus].numChannels; ++c)
            for (int32_t k = 0; k < frames; ++k)
                if (block.channel(bus, c)[k] != 0.0f)
                    return false;
        return true;
    };
    const auto check = [&](int32_t frames, const char* when) {
        for (int32_t bus = 0; bus < 16; ++bus) {
            const uint64 flags = block.buses[bus].silenceFlags;
            const uint64 all = (uint64(1) << block.buses[bus].numChannels) - 1;
            ASSERT_TRUE(flags == 0 || flags == all) << "output " << bus << ", " << when;
            if (flags != 0) {
                ASSERT_TRUE(silentOutput(bus, frames)) << "output " << bus << " flagged silent over sound, " << when;
            }
        }
    };

    const int32_t lengths[] = {512, 1, 33, 256, 97, 128, 7, 500};
    bool everyOutputSounded[4] = {};
    for (int32_t b = 0; b < 120; ++b) {
        if (b % 20 == 0) {
            for (int16 note : {36, 37, 38, 39})
                block.events.addNoteOn(b % 3, note, 1.0f);
        }
        const int32_t frames = lengths[b % 8];
        block.fill(0.75f);  // what the host left in its buffers
        ASSERT_EQ(block.run(processor, frames), kResultOk);
        check(frames, "while notes play");
        for (int32_t bus : {0, 4, 5, 15})
            EXPECT_NE(block.buses[bus].silenceFlags, 0u) << "nothing reaches output " << bus;
        for (int32_t bus = 1; bus < 4; ++bus)
            everyOutputSounded[bus] = everyOutputSounded[bus] || !silentOutput(bus, frames);
    }
    EXPECT_TRUE(everyOutputSounded[1] && everyOutputSounded[2] && everyOutputSounded[3]);

    // Notes off: the dry strips die away, the reverb's slot keeps running on its output.
    for (int16 note : {36, 37, 38, 39})
        block.events.addNoteOff(0, note, 0.0f);
    for (int32_t b = 0; b < 200; ++b) {
        block.fill(0.75f);
        ASSERT_EQ(block.run(processor, 512), kResultOk);
        check(512, "after the notes");
    }
    EXPECT_EQ(block.buses[2].silenceFlags, 0u) << "the reverb's slot still runs on its output";
    EXPECT_EQ(block.buses[1].silenceFlags, 3u) << "output 1 has died away";
    EXPECT_EQ(block.buses[3].silenceFlags, 1u) << "the mono output has died away";

    // The reverb switched off: after its fade the strip rests and its output is flagged.
    block.changes.addChange(338 + 1, 0, 0.0);
    for (int32_t b = 0; b < 20; ++b) {
        block.fill(0.75f);
        ASSERT_EQ(block.run(processor, 512), kResultOk);
        check(512, "after the reverb");
    }
    for (int32_t bus = 0; bus < 16; ++bus)
        EXPECT_NE(block.buses[bus].silenceFlags, 0u) << "output " << bus;
}

}  // namespace
}  // namespace skinthunder::plugintest
