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

// Audio blocks of 256 frames with notes on one thread, automation of every one of the
// `parameterCount` parameters from another, and this thread idling, reading parameters and
// saving and restoring the state meanwhile: for 400 ms and at least 20 blocks. The plug-in
// is prepared for 256-frame blocks and resumed. Answers the blocks rendered.
inline int runHostThreadsTogether(vst2host::Plugin& plugin, int parameterCount) {
    const std::vector<std::uint8_t> chunk = plugin.getChunk();
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        const std::vector<vst2host::MidiEventSpec> notes{{0, {0x90, 36, 100}}, {128, {0x90, 45, 80}}};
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
