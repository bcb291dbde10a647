// Display snapshots: the scope rings, the display record, the selected strip's waveform
// block and its sample info.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Sample.h"
#include "engine/SkinthunderSynth.h"

namespace skinthunder {

namespace {

// Copies text into a zero-filled field, cut to at most limit bytes.
template <size_t N>
void putText(char (&field)[N], const std::string& text, size_t limit) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min({text.size(), limit, N}));
}

// The strip lock, taken or (SkipIfBusy) only tried.
std::unique_lock<std::mutex> lockStrips(std::mutex& mutex, LockPolicy policy) {
    if (policy == LockPolicy::SkipIfBusy)
        return std::unique_lock<std::mutex>(mutex, std::try_to_lock);
    return std::unique_lock<std::mutex>(mutex);
}

}  // namespace

// A scope buffer nothing wrote in this block reaches its ring as zeros, unread. Neither the
// master mix nor the strip scopes need clearing: the first bus, or the first voice of a
// strip, that reaches one in a block writes it afresh.
void SkinthunderSynth::pushMasterScope(int32_t count) {
    if (!masterMix)
        return;
    count = std::clamp(count, 0, currentMaxBlockSize);
    const int32_t written = std::min(masterMixDirtyFrames, count);
    masterRing.push(masterMix.get(), written);
    masterRing.pushZeros(count - written);
    masterMixDirtyFrames = 0;
}

void SkinthunderSynth::pushStripScopes(int32_t count) {
    count = std::clamp(count, 0, currentMaxBlockSize);
    for (int32_t s = 0; s < kStripCount; ++s) {
        if (!stripScopes[s])
            continue;
        const int32_t written = std::min(scopeDirtyFrames[s], count);
        stripRings[s].push(stripScopes[s].get(), written);
        stripRings[s].pushZeros(count - written);
        scopeDirtyFrames[s] = 0;
    }
}

int32_t SkinthunderSynth::readScopeRing(int32_t ring, int8_t* out) {
    if (ring == -1)
        return masterRing.read(out);
    if (ring < 0 || ring >= kStripCount)
        return 0;
    return stripRings[ring].read(out);
}

bool SkinthunderSynth::fillDisplayRecord(LockPolicy policy) {
    if (!stripsReady())
        return true;  // nothing to show yet: the record stays as it is
    const std::unique_lock<std::mutex> lock = lockStrips(stripMutex, policy);
    if (!lock.owns_lock())
        return false;
    DisplayRecord& record = display;
    std::memset(&record, 0, sizeof record);
    record.noteTableRestored = flags.noteTableRestored.load() ? 1 : 0;
    for (int32_t s = 0; s < kStripCount; ++s) {
        record.stripRandom[s] = stripRandomFlags[s].load(std::memory_order_relaxed) != 0 ? 1 : 0;
        putText(record.stripName[s], stripNames[s], 15);
        putText(record.stripColor[s], stripColors[s], 15);
        if (const Sample* sample = stripSample(s))
            record.fileMissing[s] = sample->fileMissing.load(std::memory_order_relaxed) ? 1 : 0;
    }
    putText(record.leftColor, leftPanelColor, 31);
    putText(record.presetName, preset, 31);
    return true;
}

bool SkinthunderSynth::fillSampleInfo(LockPolicy policy) {
    const std::unique_lock<std::mutex> lock = lockStrips(stripMutex, policy);
    if (!lock.owns_lock())
        return false;
    const int32_t selected = std::clamp(selectedStrip(), 0, kStripCount - 1);
    SampleDisplayBlock& block = *sampleView;
    block.hasSample = 0;
    const Sample* sample = stripSample(selected);
    if (!sample)
        return true;
    const auto relaxed = std::memory_order_relaxed;
    block.strip = selected;
    block.loopShown = (params[param::kStripMode + selected] != 0.0 && params[param::kLoop + selected] != 0.0) ? 1 : 0;
    block.frames = sample->frames;
    block.start = sample->start.load(relaxed);
    block.loopStart = sample->loopStart.load(relaxed);
    block.loopEnd = sample->loopEnd.load(relaxed);
    block.end = sample->end.load(relaxed);
    block.hasSample = sample->frames != 0 ? 1 : 0;
    sampleInfoRecord.path = stripSamplePaths[selected];
    sampleInfoRecord.folder = stripFolders[selected];
    return true;
}

namespace {

// Raw columns: one frame per column when a column is narrower than a frame.
bool rawColumns(SampleDisplayBlock& block, const float* data, int32_t frames, int32_t columns, double first,
                double step) {
    for (int32_t i = 0; i < columns; ++i) {
        const double position = first + i * step;
        if (!(position >= 0.0) || position >= frames)
            return false;
        block.maxima[i] = data[static_cast<int32_t>(position)];
        block.minima[i] = 0.0f;
    }
    return true;
}

// Frames between two sampled frames: about 200 samples per column, at least every frame.
// A column wider than any sample (a damaged zoom value) still gives a representable stride.
int32_t strideFor(double step) {
    const double stride = step / 200.0;
    if (stride >= 2147483647.0)
        return 2147483647;
    return std::max(1, static_cast<int32_t>(stride));
}

// Min/max columns of step frames each, sampling about 200 frames per column. Returns the
// step the columns were cut at (a short scan from the first frame shrinks it by 1/columns
// so that the last column closes before the sample ends). A column still open when the
// sample ends is closed with what it holds: the shrunk step alone would leave the last
// column empty whenever rounding keeps the running count a hair below the step, and a
// stride above 1 leaves it short anyway.
double scanColumns(SampleDisplayBlock& block, const float* data, int32_t frames, int32_t columns, int32_t first,
                   double step) {
    const int32_t stride = strideFor(step);
    // step >= 1 here, so frames / step fits an int32.
    if (first == 0 && step / 200.0 < 2.0 && columns >= static_cast<int32_t>(frames / step))
        step = std::max(0.0, step - 1.0 / columns);
    double accumulated = 0.0;
    float maximum = 0.0f;
    float minimum = -0.0f;
    int32_t column = 0;
    bool open = false;  // the current column holds frames
    for (int64_t index = std::max(0, first); index < frames; index += stride) {
        if (accumulated >= step) {
            if (column >= columns)
                break;
            block.maxima[column] = maximum;
            block.minima[column] = minimum;
            ++column;
            accumulated -= step;
            maximum = 0.0f;
            minimum = -0.0f;
            open = false;
        }
        const float value = data[index];
        maximum = std::max(maximum, value);
        minimum = std::min(minimum, value);
        accumulated += stride;
        open = true;
    }
    if (open && column < columns) {
        block.maxima[column] = maximum;
        block.minima[column] = minimum;
    }
    return step;
}

bool validColumns(int32_t columns) {
    return columns >= 1 && columns <= SampleDisplayBlock::kMaxColumns;
}

}  // namespace

bool SkinthunderSynth::computePeaks(const SampleDisplayBlock& request) {
    if (!stripsReady() || request.strip < 0 || request.strip >= kStripCount || !validColumns(request.columns))
        return false;
    std::lock_guard<std::mutex> lock(stripMutex);
    const Sample* sample = stripSample(std::clamp(selectedStrip(), 0, kStripCount - 1));
    if (!sample || !sample->hasAudio())
        return false;
    SampleDisplayBlock& block = *sampleView;
    block.strip = request.strip;
    std::fill(std::begin(block.maxima), std::end(block.maxima), 0.0f);
    std::fill(std::begin(block.minima), std::end(block.minima), 0.0f);

    const float zoom = static_cast<float>(params[param::kSampleZoom + request.strip]);
    const float position = static_cast<float>(params[param::kSamplePos + request.strip]);
    const int32_t columns = request.columns;
    const int32_t frames = sample->frames;
    const double step = static_cast<double>(frames) / columns * zoom;
    // Zoom and position come from parameters, which a restored state may hold outside
    // 0..1: a first frame outside the int32 range is refused before it is converted.
    const float firstValue = position * static_cast<float>(frames);
    const bool firstValid = firstValue >= 0.0f && firstValue < 2147483648.0f;
    const int32_t first = firstValid ? static_cast<int32_t>(firstValue) : 0;

    block.columns = columns;
    block.step = step;
    block.framesPerColumnAtZoom1 = static_cast<double>(frames) / columns;
    block.firstFrame = first;
    if (!(step >= 0.0) || !std::isfinite(step) || !firstValid)
        return false;
    if (step < 1.0)
        return rawColumns(block, sample->channel(0), frames, columns, first, step);
    block.step = scanColumns(block, sample->channel(0), frames, columns, first, step);
    return true;
}

bool SkinthunderSynth::computePeaksAt(const SampleDisplayBlock& request) {
    if (!stripsReady() || request.strip < 0 || request.strip >= kStripCount || !validColumns(request.columns) ||
        !std::isfinite(request.step) || request.step < 0.0 || request.firstFrame < 0)
        return false;
    std::lock_guard<std::mutex> lock(stripMutex);
    const Sample* sample = stripSample(std::clamp(selectedStrip(), 0, kStripCount - 1));
    if (!sample || !sample->hasAudio())
        return false;
    // A first frame past the sample's end asks for columns the sample does not have.
    if (request.firstFrame >= sample->frames)
        return false;
    SampleDisplayBlock& block = *sampleView;
    const double step = request.step;
    const int32_t columns = request.columns;
    block.step = step;
    if (step < 1.0)
        return rawColumns(block, sample->channel(0), sample->frames, columns, request.firstFrame, step);
    block.maxima[columns - 1] = 0.0f;
    block.minima[columns - 1] = 0.0f;
    scanColumns(block, sample->channel(0), sample->frames, columns, request.firstFrame, step);
    return true;
}

std::string SampleInfoRecord::encode() const {
    std::string bytes = path;
    bytes.push_back('\0');
    bytes += folder;
    bytes.push_back('\0');
    return bytes;
}

bool SampleInfoRecord::decode(const uint8_t* bytes, size_t size, SampleInfoRecord& out) {
    if (!bytes || size == 0)
        return false;
    const char* text = reinterpret_cast<const char*>(bytes);
    const auto* firstEnd = static_cast<const char*>(std::memchr(text, '\0', size));
    if (!firstEnd)
        return false;
    const size_t rest = size - static_cast<size_t>(firstEnd - text) - 1;
    const auto* secondEnd = static_cast<const char*>(std::memchr(firstEnd + 1, '\0', rest));
    if (!secondEnd)
        return false;
    out.path.assign(text, firstEnd);
    out.folder.assign(firstEnd + 1, secondEnd);
    return true;
}

}  // namespace skinthunder
