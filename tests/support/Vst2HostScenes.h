#pragma once

// Scenes of a VST2 host that the tests of both VST2 deliverables play: the kit rendered in odd
// block sizes, and a host's threads as they come.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Signals.h"
#include "tools/vst2host/Plugin.h"
#include "tools/vst2host/Render.h"

namespace skinthunder::test {

// The kit's 16 notes (36..51), seven frames apart from frame 0.
inline std::vector<vst2host::TimedMidi> kitNotesSevenFramesApart() {
    std::vector<vst2host::TimedMidi> notes;
    for (std::uint8_t note = 36; note <= 51; ++note)
        notes.push_back({static_cast<std::int64_t>(note - 36) * 7, {0x90, note, 100}});
    return notes;
}

// Renders `notes` for 0.75 s at `rate` in blocks of 1, 17, 333, 1023 and 5 frames, then the
// rest; every channel must be finite and free of subnormals. `peak` is the loudest sample.
inline void renderAtOddBlockSizes(vst2host::Plugin& plugin, const std::vector<vst2host::TimedMidi>& notes, double rate,
                                  vst2host::RenderResult& result, float& peak) {
    vst2host::RenderOptions options;
    options.sampleRate = rate;
    options.frames = static_cast<std::int64_t>(rate * 0.75);
    options.blockSizes = {1, 17, 333, 1023, 5, 0};
    std::string error;
    ASSERT_TRUE(vst2host::render(plugin, notes, options, result, error)) << error;
    peak = 0.0f;
    for (const auto& channel : result.channels) {
        ASSERT_TRUE(allFinite(channel));
        ASSERT_TRUE(noSubnormals(channel));
        for (float x : channel)
            peak = std::max(peak, std::fabs(x));
    }
}

// A host that announces blocks of 131072 frames, twice the largest block the engine is made
// for, and hands blocks of that size: notes of the kit at frame 1000 and at frame 70000 (past
// the first 65536 frames of the host's block) sound from their frames, and every output holds
// exactly the samples a host of 512-frame blocks gets. `large` and `small` are fresh instances.
inline void expectHugeHostBlocksToSoundAsSmallOnes(vst2host::Plugin& large, vst2host::Plugin& small) {
    constexpr VstInt32 kHugeBlock = 131072;
    const std::vector<vst2host::TimedMidi> notes{{1000, {0x90, 36, 127}}, {70000, {0x90, 37, 127}}};
    vst2host::RenderOptions options;
    options.frames = kHugeBlock + 4410;  // one whole host block and part of the next
    std::string error;
    vst2host::RenderResult huge, plain;
    options.blockSizes = {kHugeBlock};
    ASSERT_TRUE(vst2host::render(large, notes, options, huge, error)) << error;
    options.blockSizes = {512};
    ASSERT_TRUE(vst2host::render(small, notes, options, plain, error)) << error;

    ASSERT_EQ(huge.channels.size(), plain.channels.size());
    const std::vector<float>& left = huge.channels[0];
    const auto loudest = [&](int64_t from, int64_t to) {
        float peak = 0.0f;
        for (int64_t k = from; k < to; ++k)
            peak = std::max(peak, std::fabs(left[static_cast<size_t>(k)]));
        return peak;
    };
    EXPECT_EQ(loudest(0, 1000), 0.0f) << "nothing before the first note";
    EXPECT_GT(loudest(1000, 1010), 0.01f) << "the first note sounds from its frame";
    EXPECT_EQ(loudest(60000, 70000), 0.0f) << "the first note has ended";
    EXPECT_GT(loudest(70000, 70010), 0.01f) << "the second note sounds from its frame, in the second piece";
    for (size_t c = 0; c < huge.channels.size(); ++c)
        EXPECT_EQ(huge.channels[c], plain.channels[c]) << "output " << c + 1;
}

// Audio blocks of 256 frames with notes on one thread, automation of every one of the
// `parameterCount` parameters from another, and this thread idling, reading parameters and
// saving and restoring the state meanwhile: for 400 ms and at least 20 blocks. The plug-in
// is prepared for 256-frame blocks and resumed. Answers the blocks rendered.
inline int runHostThreadsTogether(vst2host::Plugin& plugin, int parameterCount) {
    const std::vector<std::uint8_t> chunk = plugin.getChunk();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        const std::vector<vst2host::HostMidiEvent> notes{{0, {0x90, 36, 100}}, {128, {0x90, 45, 80}}};
        while (!stop.load()) {
            plugin.sendEvents(notes);
            plugin.process(256);
            ++blocks;
        }
    });
    std::thread automation([&] {
        for (int i = 0; !stop.load(); ++i)
            plugin.setParameter(i % parameterCount, static_cast<float>(i % 97) / 96.0f);
    });
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    for (int round = 0; std::chrono::steady_clock::now() < end || blocks.load() < 20; ++round) {
        plugin.idle();
        (void)plugin.getParameter(round % parameterCount);
        if (round % 20 == 0) {
            plugin.setChunk(chunk);
            (void)plugin.getChunk();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    stop = true;
    audio.join();
    automation.join();
    return blocks.load();
}

}  // namespace skinthunder::test
