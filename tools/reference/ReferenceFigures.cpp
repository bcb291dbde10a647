/*
 * Computes, stores and compares the reference figures of renders. computeFigures cuts each channel
 * of a bus that sounds into blocks and sums, per block, the squared samples and the samples times
 * the signs from projectionSign. writeFigures prints the result as text, and readFigures parses it
 * back while checking the header, the nesting of scenario, bus and row lines, and the count and
 * order of the rows. compareFigures then matches a measured ScenarioFigures against a reference
 * one, channel by channel and block by block.
 */
#include "tools/reference/ReferenceFigures.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <istream>
#include <ostream>
#include <sstream>

namespace skinthunder::reference {

namespace {

// readFigures rejects any file whose first line is not exactly this string, so a change here makes
// every stored figures file unreadable.
constexpr const char* kHeader = "skinthunder-reference-figures 1";
// compareFigures still marks every failing block as failed, but it keeps the text of only this
// many, so one broken scenario cannot flood the report.
constexpr size_t kMaxReportedFailures = 8;

// Writes the block index and then its energy and projections, each in %.8e (nine significant
// digits), appending at the offset of the previous write. For block 3 with energy 0.0123 the row
// begins "3 1.23000000e-02". readFigures expects this field order.
std::string formatRow(size_t index, const BlockFigures& block) {
    char line[256];
    int used = std::snprintf(line, sizeof line, "%zu %.8e", index, block.energy);
    for (double p : block.projection)
        used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " %.8e", p);
    return line;
}

}  // namespace

// Mixes the frame and p + 1 into one 64-bit value through multiply and xor-shift rounds and takes
// the lowest bit as the sign. The result depends only on its inputs, so a render and its reference
// always use the same sequences. Using p + 1 keeps projection 0 from losing its term.
double projectionSign(int64_t frame, int p) {
    uint64_t x =
        static_cast<uint64_t>(frame) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(p + 1) * 0xD1B54A32D192ED03ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 33;
    return (x & 1u) ? 1.0 : -1.0;
}

// Walks every bus and channel. frames ends up as the longest channel in the render, and blocks are
// cut at absolute positions, so block i always covers frames i x kFigureFrames onward.
ScenarioFigures computeFigures(const std::string& name, const RenderedBuses& buses) {
    ScenarioFigures figures;
    figures.name = name;
    for (size_t bus = 0; bus < buses.size(); ++bus) {
        // A bus counts as sounding when any sample in any of its channels is non-zero. All of that
        // bus's channels are then kept, including any channel that is silent on its own.
        bool sounds = false;
        for (const std::vector<float>& channel : buses[bus])
            sounds = sounds || std::any_of(channel.begin(), channel.end(), [](float v) { return v != 0.0f; });
        for (size_t c = 0; c < buses[bus].size(); ++c) {
            const std::vector<float>& samples = buses[bus][c];
            // The length is taken before the silence check, so a render that is silent throughout
            // still records its frames.
            figures.frames = std::max<int64_t>(figures.frames, static_cast<int64_t>(samples.size()));
            if (!sounds)
                continue;
            ChannelFigures channel;
            channel.bus = static_cast<int>(bus);
            channel.channel = static_cast<int>(c);
            // The last block may be short. For 2500 samples the blocks start at 0, 1024 and 2048,
            // and the third one sums 452 frames.
            for (size_t start = 0; start < samples.size(); start += kFigureFrames) {
                BlockFigures block;
                const size_t end = std::min(samples.size(), start + kFigureFrames);
                for (size_t k = start; k < end; ++k) {
                    const double x = samples[k];
                    block.energy += x * x;
                    for (int p = 0; p < kProjections; ++p)
                        block.projection[p] += projectionSign(static_cast<int64_t>(k), p) * x;
                }
                channel.blocks.push_back(block);
            }
            figures.channels.push_back(std::move(channel));
        }
    }
    return figures;
}

void writeFigures(std::ostream& out, const std::vector<ScenarioFigures>& scenarios) {
    out << kHeader << "\n";
    // Starts with '#', so readFigures skips this line.
    out << "# per scenario: its frames; per bus and channel that sounds, one row per block of " << kFigureFrames
        << " frames: index, energy, " << kProjections << " projections\n";
    for (const ScenarioFigures& scenario : scenarios) {
        out << "scenario " << scenario.name << " frames " << scenario.frames << "\n";
        for (const ChannelFigures& channel : scenario.channels) {
            out << "bus " << channel.bus << " channel " << channel.channel << " blocks " << channel.blocks.size()
                << "\n";
            for (size_t i = 0; i < channel.blocks.size(); ++i)
                out << formatRow(i, channel.blocks[i]) << "\n";
        }
    }
}

// Reads the layout that writeFigures produces. Lines are processed in order, with channel pointing
// at the channel whose rows are being read. On any error it stops and returns false, with the line
// number in error and the scenarios read so far left in place. A file holding only the header
// gives true and no scenarios.
bool readFigures(std::istream& in, std::vector<ScenarioFigures>& scenarios, std::string& error) {
    scenarios.clear();
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        error = "not a reference figures file";
        return false;
    }
    int lineNumber = 1;
    ChannelFigures* channel = nullptr;
    size_t expectedBlocks = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string word;
        // A row line begins with its block index, so any first word other than scenario or bus is
        // treated as a row.
        fields >> word;
        const auto bad = [&](const char* what) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        if (word == "scenario") {
            // This check must come before the push_back below. Adding a scenario can move the
            // vector and leave channel pointing at freed memory, which is why channel is reset
            // right after.
            if (channel && channel->blocks.size() != expectedBlocks)
                return bad("a channel ends early");
            ScenarioFigures scenario;
            std::string framesWord;
            if (!(fields >> scenario.name >> framesWord >> scenario.frames) || framesWord != "frames")
                return bad("bad scenario line");
            scenarios.push_back(std::move(scenario));
            channel = nullptr;
        } else if (word == "bus") {
            if (scenarios.empty())
                return bad("a bus outside a scenario");
            // Checked before the new channel is appended, for the same reason: the append can move
            // the vector that channel points into.
            if (channel && channel->blocks.size() != expectedBlocks)
                return bad("a channel ends early");
            ChannelFigures next;
            std::string channelWord, blocksWord;
            if (!(fields >> next.bus >> channelWord >> next.channel >> blocksWord >> expectedBlocks) ||
                channelWord != "channel" || blocksWord != "blocks")
                return bad("bad bus line");
            scenarios.back().channels.push_back(std::move(next));
            channel = &scenarios.back().channels.back();
        } else {
            if (!channel)
                return bad("figures outside a channel");
            // The row is parsed again from its start, because fields has already consumed the
            // index as word.
            std::istringstream row(line);
            size_t index = 0;
            BlockFigures block;
            if (!(row >> index >> block.energy))
                return bad("bad figures row");
            for (double& p : block.projection)
                if (!(row >> p))
                    return bad("bad figures row");
            // Rows must run 0, 1, 2 and so on, and there may be no more than the bus line
            // announced. Together with the early-end checks, the row count must equal the
            // announced count exactly.
            if (index != channel->blocks.size() || channel->blocks.size() >= expectedBlocks)
                return bad("rows out of order");
            channel->blocks.push_back(block);
        }
    }
    if (channel && channel->blocks.size() != expectedBlocks) {
        error = "the last channel ends early";
        return false;
    }
    return true;
}

// Compares block by block. A failure is recorded but does not stop the comparison, so worstDb
// covers every block.
Comparison compareFigures(const ScenarioFigures& reference, const ScenarioFigures& measured) {
    Comparison result;
    const auto fail = [&result](const std::string& what) {
        result.passed = false;
        if (result.failures.size() < kMaxReportedFailures)
            result.failures.push_back(what);
    };
    // A length mismatch fails the scenario, but the blocks are still compared.
    if (reference.frames != measured.frames)
        fail("frames " + std::to_string(measured.frames) + " instead of " + std::to_string(reference.frames));

    const auto find = [](const ScenarioFigures& figures, int bus, int channel) -> const ChannelFigures* {
        for (const ChannelFigures& c : figures.channels)
            if (c.bus == bus && c.channel == channel)
                return &c;
        return nullptr;
    };
    const BlockFigures silent;

    // Every channel that sounds in either render; a missing one stands for silence.
    std::vector<std::pair<int, int>> keys;
    // Reference channels come first, then any channel found only in the measured render. A channel
    // present on only one side is compared against silent blocks, so new or vanished sound shows
    // as failures.
    for (const ScenarioFigures* figures : {&reference, &measured})
        for (const ChannelFigures& c : figures->channels)
            if (std::find(keys.begin(), keys.end(), std::make_pair(c.bus, c.channel)) == keys.end())
                keys.emplace_back(c.bus, c.channel);

    for (const auto& [bus, channelIndex] : keys) {
        const ChannelFigures* ref = find(reference, bus, channelIndex);
        const ChannelFigures* got = find(measured, bus, channelIndex);
        // The longer side decides the block count, and the missing blocks on the shorter side read
        // as silence.
        const size_t count = std::max(ref ? ref->blocks.size() : 0, got ? got->blocks.size() : 0);
        for (size_t i = 0; i < count; ++i) {
            const BlockFigures& r = ref && i < ref->blocks.size() ? ref->blocks[i] : silent;
            const BlockFigures& m = got && i < got->blocks.size() ? got->blocks[i] : silent;
            // Counts the frames in block i from the reference length. With 2500 frames, block 2
            // has 452. For blocks past the reference's end the result is zero or negative, and the
            // max on the next line raises it to one frame.
            const int64_t frames =
                std::min<int64_t>(kFigureFrames, reference.frames - static_cast<int64_t>(i) * kFigureFrames);
            const double scale = std::sqrt(std::max(r.energy, 0.0));
            // The floor grows with the square root of the frame count. A full block of 1024 frames
            // allows 1e-7 x 32 = 3.2e-6.
            const double floor = kSilenceFloor * std::sqrt(static_cast<double>(std::max<int64_t>(frames, 1)));
            // For a reference block with energy 1e6, scale is 1000 and allowed is 1e-5 x 1000 +
            // 3.2e-6, which is about 0.0100032.
            const double allowed = kTolerance * scale + floor;
            double worst = std::fabs(std::sqrt(std::max(m.energy, 0.0)) - scale);
            for (int p = 0; p < kProjections; ++p)
                worst = std::max(worst, std::fabs(m.projection[p] - r.projection[p]));
            // Written as a negation so that a NaN difference, which compares false, also fails.
            if (!(worst <= allowed)) {
                char what[200];
                std::snprintf(what, sizeof what, "bus %d channel %d block %zu: difference %.3g, allowed %.3g", bus,
                              channelIndex, i, worst, allowed);
                fail(what);
            }
            // Only blocks whose reference lies above the floor, and that differ at all, contribute
            // to worstDb, so near-silent blocks cannot dominate it.
            if (scale > floor && worst > 0.0)
                result.worstDb = std::max(result.worstDb, 20.0 * std::log10(worst / scale));
        }
    }
    return result;
}

}  // namespace skinthunder::reference
