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

// A host that announces blocks of `announced` frames and hands blocks of `block` frames, more
// than the engine's largest block (65536) or than it announced: the plug-in renders each in
// pieces of a size the engine takes, the last piece whatever is left. The kick hits at frame
// 1000 and again at `lateHit`, in the last piece.
struct HugeHostBlocks {
    const char* what;
    VstInt32 announced;
    VstInt32 block;
    std::int64_t lateHit;
};

inline const HugeHostBlocks kHugeHostBlocks[] = {
    {"pieces of 65536 and 65536", 131072, 131072, 70000},
    {"pieces of 65536 and a short last one of 34464", 131072, 100000, 90000},
    {"longer than announced: 24 pieces of 4096 and a short last one of 1696", 4096, 100000, 99000},
};

// One host block of `blocks` and part of the next: both kick hits sound from their frames (the
// late one as far after its frame as the early one, which has ended long before), and every
// output holds exactly the samples a host of 512-frame blocks gets. `large` and `small` are
// fresh instances.
inline void expectHugeHostBlocksToSoundAsSmallOnes(const HugeHostBlocks& blocks, vst2host::Plugin& large,
                                                   vst2host::Plugin& small) {
    const std::vector<vst2host::TimedMidi> notes{{1000, {0x90, 36, 127}}, {blocks.lateHit, {0x90, 36, 127}}};
    vst2host::RenderOptions options;
    options.frames = blocks.block + 4410;
    std::string error;
    vst2host::RenderResult huge, plain;
    options.blockSizes = {blocks.block};
    options.announcedBlockSize = blocks.announced;
    ASSERT_TRUE(vst2host::render(large, notes, options, huge, error)) << error;
    options.blockSizes = {512};
    ASSERT_TRUE(vst2host::render(small, notes, options, plain, error)) << error;

    ASSERT_EQ(huge.channels.size(), plain.channels.size());
    const std::vector<float>& left = huge.channels[0];
    const auto firstSoundFrom = [&](std::int64_t from) {
        const auto found = std::find_if(left.begin() + from, left.end(), [](float x) { return x != 0.0f; });
        return found == left.end() ? std::int64_t{-1} : static_cast<std::int64_t>(found - left.begin());
    };
    const auto loudest = [&](std::int64_t from, std::int64_t to) {
        float peak = 0.0f;
        for (std::int64_t k = from; k < to; ++k)
            peak = std::max(peak, std::fabs(left[static_cast<size_t>(k)]));
        return peak;
    };
    const std::int64_t early = firstSoundFrom(0);
    EXPECT_GE(early, 1000) << "nothing before the first hit";
    EXPECT_LT(early, 1010) << "the first hit sounds from its frame";
    EXPECT_EQ(firstSoundFrom(60000), blocks.lateHit + (early - 1000))
        << "the first hit has ended; the late one sounds at its frame, in the last piece";
    EXPECT_GT(loudest(1000, 1010), 0.01f);
    EXPECT_GT(loudest(blocks.lateHit, blocks.lateHit + 10), 0.01f);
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
