#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/reference/ReferenceSession.h"

namespace skinthunder::reference {

// Reference figures: a compact fingerprint of a render that a later build's render is
// compared against. Each output channel is cut into blocks of kFigureFrames frames; per
// block the figures are its energy (the sum of the squared samples) and kProjections
// projections of its samples onto fixed pseudo-random +-1 sequences (indexed by the
// frame's position in the whole render, so every block has sequences of its own). A
// change of the output by a relative amount d changes a projection by about d times the
// block's RMS times sqrt(frames), so comparing projections finds changes far below what
// the energy alone would show. Buses that are silent throughout are left out.
constexpr int kFigureFrames = 1024;
constexpr int kProjections = 4;

struct BlockFigures {
    double energy = 0.0;
    double projection[kProjections] = {};
};

struct ChannelFigures {
    int bus = 0;
    int channel = 0;
    std::vector<BlockFigures> blocks;
};

struct ScenarioFigures {
    std::string name;
    int64_t frames = 0;
    std::vector<ChannelFigures> channels;
};

// The sign (+1 or -1) of projection p at a frame of the render.
double projectionSign(int64_t frame, int p);

ScenarioFigures computeFigures(const std::string& name, const RenderedBuses& buses);

// A text file: a header line, then per scenario its channels and their block rows.
void writeFigures(std::ostream& out, const std::vector<ScenarioFigures>& scenarios);
bool readFigures(std::istream& in, std::vector<ScenarioFigures>& scenarios, std::string& error);

// How a render compares with its reference. A block passes when every projection and the
// root of the energy differ by at most kTolerance x the reference block's sqrt(energy)
// (its RMS x sqrt(frames): -100 dB of the reference) plus a floor of kSilenceFloor x
// sqrt(frames) (-140 dB full scale) that lets silent blocks carry rounding dust. A bus
// absent from the reference must stay silent to the same floor.
constexpr double kTolerance = 1e-5;
constexpr double kSilenceFloor = 1e-7;

struct Comparison {
    bool passed = true;
    // The largest difference relative to its block's sqrt(energy), in dB (-inf when the
    // render matches the reference exactly; blocks below the floor do not count).
    double worstDb = -1e300;
    std::vector<std::string> failures;  // the first few failing blocks, described
};

Comparison compareFigures(const ScenarioFigures& reference, const ScenarioFigures& measured);

}  // namespace skinthunder::reference
