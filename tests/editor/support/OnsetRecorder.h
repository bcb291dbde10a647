#pragma once

// Where sounds begin in what a live host's audio thread renders: a block observer for
// `LiveEditorSession` that notes, for each sound on output bus 1 that follows at least 40 ms
// of silence, the host's song position (in quarter notes) of its first audible sample and
// whether the transport was playing. Fixed storage; the audio thread never allocates or locks
// here, and the main thread reads what was noted so far.

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/vst3host/LiveAudio.h"
#include "tools/vst3host/PluginInstance.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace skinthunder::test {

class OnsetRecorder {
public:
    struct Onset {
        double beat = 0.0;     // song position of the first audible sample
        bool playing = false;  // the transport played in that block
    };

    // The observer to hand to the live host (it must outlive the audio thread).
    vst3host::LiveAudio::BlockObserver observer() {
        return [this](const vst3host::PluginInstance& instance, std::int64_t) { observe(instance); };
    }

    // What was noted so far.
    std::vector<Onset> onsets() const {
        const int count = count_.load(std::memory_order_acquire);
        return std::vector<Onset>(onsets_.begin(), onsets_.begin() + count);
    }
    std::size_t size() const { return static_cast<std::size_t>(count_.load(std::memory_order_acquire)); }

    // How far a beat lies from the nearest multiple of `grid` beats.
    static double offGrid(double beat, double grid) { return std::fabs(beat - grid * std::round(beat / grid)); }

private:
    static constexpr int kMax = 512;
    static constexpr float kAudible = 1e-3f;

    void observe(const vst3host::PluginInstance& instance) {
        const Steinberg::Vst::ProcessContext& context = instance.processContext();
        const double rate = instance.config().sampleRate;
        const Steinberg::int32 frames = instance.config().maxBlockSize;
        const float* left = instance.outputChannel(0, 0);
        const float* right = instance.outputChannel(0, 1);
        if (!left || !right)
            return;
        const auto silenceNeeded = static_cast<std::int64_t>(0.04 * rate);
        for (Steinberg::int32 i = 0; i < frames; ++i) {
            const bool audible = std::fabs(left[i]) > kAudible || std::fabs(right[i]) > kAudible;
            if (!audible) {
                ++silentRun_;
                continue;
            }
            if (silentRun_ >= silenceNeeded) {
                const int index = count_.load(std::memory_order_relaxed);
                if (index < kMax) {
                    onsets_[static_cast<std::size_t>(index)] = {
                        context.projectTimeMusic + i / rate * context.tempo / 60.0,
                        (context.state & Steinberg::Vst::ProcessContext::kPlaying) != 0};
                    count_.store(index + 1, std::memory_order_release);
                }
            }
            silentRun_ = 0;
        }
    }

    std::array<Onset, kMax> onsets_{};
    std::atomic<int> count_{0};
    std::int64_t silentRun_ = 1 << 30;  // audio thread only
};

}  // namespace skinthunder::test
