#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace skinthunder {

// Fixed-layout snapshots the engine fills for an editor. They travel as message payloads
// byte for byte, so every size and offset is part of the protocol (x86-64, little-endian).

// The strips' names, colours, random flags and file states ("updateDisplay"). Texts are
// UTF-8 without terminator inside zero-filled fields.
struct DisplayRecord {
    uint8_t reserved[5];
    uint8_t noteTableRestored;
    uint8_t stripRandom[16];
    char stripName[16][16];
    uint8_t unused1[256];
    char stripColor[16][16];
    uint8_t unused2[256];
    char leftColor[32];
    char presetName[32];
    uint8_t fileMissing[16];
    uint8_t unused3[2];
};
static_assert(sizeof(DisplayRecord) == 1128, "DisplayRecord layout");
static_assert(offsetof(DisplayRecord, noteTableRestored) == 5, "DisplayRecord layout");
static_assert(offsetof(DisplayRecord, stripRandom) == 6, "DisplayRecord layout");
static_assert(offsetof(DisplayRecord, stripName) == 22, "DisplayRecord layout");
static_assert(offsetof(DisplayRecord, stripColor) == 534, "DisplayRecord layout");
static_assert(offsetof(DisplayRecord, leftColor) == 1046, "DisplayRecord layout");
static_assert(offsetof(DisplayRecord, presetName) == 1078, "DisplayRecord layout");
static_assert(offsetof(DisplayRecord, fileMissing) == 1110, "DisplayRecord layout");

// The selected strip's waveform columns and region points ("updateSampleDisplay",
// "setsampledata"); the waveform view sends the same layout as a peak request.
struct SampleDisplayBlock {
    static constexpr int kMaxColumns = 16384;

    int32_t reserved0;
    int32_t strip;
    int32_t reserved8;
    int32_t frames;
    int32_t columns;
    float maxima[kMaxColumns];  // or the raw values when a column is narrower than a frame
    float minima[kMaxColumns];
    uint8_t reserved131092[4];
    double step;                // frames per column
    double framesPerColumnAtZoom1;
    int32_t firstFrame;
    uint8_t hasSample;
    uint8_t loopShown;
    uint8_t reserved131118[2];
    int32_t start;
    int32_t loopStart;
    int32_t loopEnd;
    int32_t end;
};
static_assert(sizeof(SampleDisplayBlock) == 131136, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, frames) == 12, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, columns) == 16, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, maxima) == 20, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, minima) == 65556, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, step) == 131096, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, framesPerColumnAtZoom1) == 131104, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, firstFrame) == 131112, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, hasSample) == 131116, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, loopShown) == 131117, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, start) == 131120, "SampleDisplayBlock layout");
static_assert(offsetof(SampleDisplayBlock, end) == 131132, "SampleDisplayBlock layout");

// The selected strip's sample path and folder ("setsampleinfodata").
struct SampleInfoRecord {
    std::string path;
    std::string folder;

    // path bytes, a zero byte, folder bytes, a zero byte.
    std::string encode() const;
    // False when the payload is not two zero-terminated texts.
    static bool decode(const uint8_t* bytes, size_t size, SampleInfoRecord& out);
};

}  // namespace skinthunder
