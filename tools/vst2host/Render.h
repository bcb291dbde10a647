#pragma once

// Rendering MIDI through a VST2 plug-in, block by block, the way a host's audio thread does:
// each block's events go in with effProcessEvents (delta frames inside the block), the host's
// transport advances with the audio, and the host's main thread idles the plug-in (effIdle)
// between blocks.

#include "tools/vst2host/MidiFile.h"
#include "tools/vst2host/Plugin.h"

#include <cstdint>
#include <string>
#include <vector>

namespace skinthunder::vst2host {

// A MIDI channel message at an absolute frame of the render.
struct TimedMidi {
    int64_t frame = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

struct RenderOptions {
    double sampleRate = 44100.0;
    int64_t frames = 44100;
    // Block sizes used in turn (at least one above 0); the largest is the prepared size.
    std::vector<VstInt32> blockSizes{512};
    // The block size the host announces (effSetBlockSize); 0 announces the largest of
    // blockSizes. A host that announces less then hands longer blocks than it announced.
    VstInt32 announcedBlockSize = 0;
    double tempo = 120.0;
    bool playing = false;
};

// Every output channel of the whole render: channels[channel][frame].
struct RenderResult {
    std::vector<std::vector<float>> channels;
};

// Prepares and resumes the plug-in, renders, and suspends it. False, with a reason in `error`,
// for options that cannot be rendered.
bool render(Plugin& plugin, const std::vector<TimedMidi>& events, const RenderOptions& options, RenderResult& result,
            std::string& error);

// Messages of a MIDI file at frames of `sampleRate` (rounded to the nearest frame).
std::vector<TimedMidi> toFrames(const std::vector<MidiFileEvent>& events, double sampleRate);

// Writes channels of equal length as one 32-bit float WAV file.
bool writeWav(const std::string& path, const std::vector<std::vector<float>>& channels, double sampleRate,
              std::string& error);

}  // namespace skinthunder::vst2host
