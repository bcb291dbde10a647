#pragma once

// A VST2 host's threads as they come, for the threading tests of the VST2 deliverables.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "tools/vst2host/Plugin.h"

namespace skinthunder::test {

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
