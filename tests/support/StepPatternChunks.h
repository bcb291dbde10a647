#pragma once

// Step patterns in a saved state and where they sound, for the deliverables' pattern tests.
//
// From version 8 on a state chunk ends with the strips' step patterns: per strip, strip 1
// first, an int32 step count and 128 step bytes (1 on, 0 off). Version 7 wrote the same chunk
// without them. A pattern of n steps plays step j at j * 4 / n beats into each bar of four.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/PatternPlayer.h"

namespace skinthunder::test {

// A strip's pattern as a musician paints it: its strip (0..15), step count and the steps on.
struct PaintedPattern {
    int strip = 0;
    int stepCount = 16;
    std::vector<int> steps;
};

constexpr size_t kPatternAreaBytes = 16 * (4 + 128);

// The "updatenotes" record of a strip's pattern of `stepCount` steps with the steps `on` lit.
inline StepPattern stepPatternOf(int strip, int stepCount, std::initializer_list<int> on) {
    StepPattern pattern{};
    pattern.strip = strip;
    pattern.stepCount = stepCount;
    for (int step : on)
        pattern.steps[step] = 1;
    return pattern;
}
inline StepPattern stepPatternOf(const PaintedPattern& painted) {
    StepPattern pattern = stepPatternOf(painted.strip, painted.stepCount, {});
    for (int step : painted.steps)
        pattern.steps[step] = 1;
    return pattern;
}

inline int64_t chunkVersion(const std::vector<uint8_t>& chunk) {
    int64_t version = 0;
    if (chunk.size() >= 8)
        std::memcpy(&version, chunk.data(), 8);
    return version;
}

// The chunk (version 8) with these strips' patterns written over the ones it holds; the other
// strips keep theirs.
inline std::vector<uint8_t> withPatterns(std::vector<uint8_t> chunk, const std::vector<PaintedPattern>& patterns) {
    EXPECT_EQ(chunkVersion(chunk), 8);
    EXPECT_GT(chunk.size(), kPatternAreaBytes);
    if (chunkVersion(chunk) != 8 || chunk.size() <= kPatternAreaBytes)
        return chunk;
    const size_t area = chunk.size() - kPatternAreaBytes;
    for (const PaintedPattern& p : patterns) {
        uint8_t* at = chunk.data() + area + static_cast<size_t>(p.strip) * (4 + 128);
        const int32_t count = p.stepCount;
        std::memcpy(at, &count, 4);
        std::memset(at + 4, 0, 128);
        for (int step : p.steps)
            at[4 + step] = 1;
    }
    return chunk;
}

// The pattern a version 8 chunk holds for a strip; a step count of -1 when it holds none.
inline PaintedPattern storedPattern(const std::vector<uint8_t>& chunk, int strip) {
    PaintedPattern p;
    p.strip = strip;
    p.stepCount = -1;
    if (chunkVersion(chunk) != 8 || chunk.size() <= kPatternAreaBytes)
        return p;
    const uint8_t* at = chunk.data() + chunk.size() - kPatternAreaBytes + static_cast<size_t>(strip) * (4 + 128);
    int32_t count = 0;
    std::memcpy(&count, at, 4);
    p.stepCount = count;
    for (int j = 0; j < 128; ++j)
        if (at[4 + j] != 0)
            p.steps.push_back(j);
    return p;
}

// The same state as version 7 wrote it: the version field 7, the patterns cut off.
inline std::vector<uint8_t> asVersion7(std::vector<uint8_t> chunk) {
    EXPECT_EQ(chunkVersion(chunk), 8);
    if (chunk.size() <= kPatternAreaBytes)
        return chunk;
    const int64_t version = 7;
    std::memcpy(chunk.data(), &version, 8);
    chunk.resize(chunk.size() - kPatternAreaBytes);
    return chunk;
}

// The frames of the pattern's steps over `bars` bars from beat 0 at frame 0.
inline std::vector<int64_t> stepFrames(const PaintedPattern& p, int bars, double samplesPerBeat,
                                       double startBeat = 0.0) {
    std::vector<int64_t> frames;
    for (int bar = 0; bar < bars + 1; ++bar)
        for (int step : p.steps) {
            const double beat = bar * 4.0 + step * 4.0 / p.stepCount - startBeat;
            if (beat >= 0.0 && beat < bars * 4.0)
                frames.push_back(static_cast<int64_t>(beat * samplesPerBeat + 0.5));
        }
    return frames;
}

// The frames at which a sound begins: a sample other than 0 after at least `quiet` frames of 0,
// or at the first frame.
inline std::vector<int64_t> onsets(const std::vector<float>& samples, size_t quiet = 256) {
    std::vector<int64_t> found;
    size_t silent = quiet;
    for (size_t k = 0; k < samples.size(); ++k) {
        if (samples[k] == 0.0f) {
            ++silent;
            continue;
        }
        if (silent >= quiet)
            found.push_back(static_cast<int64_t>(k));
        silent = 0;
    }
    return found;
}

// Each onset within `tolerance` frames of its step's frame, one for one.
inline ::testing::AssertionResult onGrid(const std::vector<int64_t>& heard, const std::vector<int64_t>& grid,
                                         int64_t tolerance = 2) {
    const auto list = [](const std::vector<int64_t>& frames) {
        std::string text;
        for (int64_t f : frames)
            text += " " + std::to_string(f);
        return text;
    };
    bool same = heard.size() == grid.size();
    for (size_t k = 0; same && k < grid.size(); ++k)
        same = heard[k] >= grid[k] - tolerance && heard[k] <= grid[k] + tolerance;
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "sounds begin at" << list(heard) << ", the steps fall at" << list(grid);
}

}  // namespace skinthunder::test
