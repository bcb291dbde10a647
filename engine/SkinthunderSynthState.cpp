// The engine state chunk, path rescue for moved settings folders, and the start-up preset.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/presets/PresetChunkList.h"
#include "engine/Sample.h"
#include "engine/SkinthunderSynth.h"
#include "engine/StateChunk.h"
#include "engine/settings/SettingsFolder.h"
#include "platform/os/FileSystem.h"
#include "platform/os/RegularFile.h"

namespace skinthunder {

namespace {

// Version 6 ends with the left colour, 7 adds the note table, 8 the strips' step patterns
// after it: per strip an int32 step count (0..128) and 128 bytes of steps (1 on, 0 off).
// Readers of an older version ignore the bytes after the fields they know, so they still
// take a newer chunk, without its patterns.
constexpr int64_t kChunkVersion = 8;
constexpr int64_t kOldestReadableVersion = 6;
constexpr int64_t kFirstVersionWithPatterns = 8;

// One strip's audio inside a chunk, pointing into the chunk's bytes.
struct StripAudio {
    int32_t frames = 0;
    int32_t channels = 0;
    int32_t rate = 0;
    const uint8_t* data = nullptr;
};

// A chunk read completely and checked before anything in the engine changes.
struct ParsedChunk {
    int64_t version = 0;
    std::vector<double> params;
    std::array<StripAudio, SkinthunderSynth::kStripCount> audio{};
    std::string presetName;
    std::array<std::string, SkinthunderSynth::kStripCount> paths;
    std::array<std::string, SkinthunderSynth::kStripCount> folders;
    std::array<int32_t, SkinthunderSynth::kStripCount> random{};
    std::array<std::string, SkinthunderSynth::kStripCount> names;
    std::array<std::string, SkinthunderSynth::kStripCount> colors;
    std::string leftColor;
    bool hasNoteTable = false;
    std::array<int32_t, SkinthunderSynth::kNoteCount> noteTable{};
    bool hasStepPatterns = false;
    std::array<StepPattern, SkinthunderSynth::kStripCount> stepPatterns{};
};

// The chunk's version and parameter values. Parameter values are normalised: a value outside
// 0..1 is taken at the nearest end, and a value that is not a number makes the chunk invalid.
bool readHeaderAndParameters(ChunkReader& reader, int64_t& version, std::vector<double>& params) {
    int64_t count = 0;
    if (!reader.getInt64(version) || version < kOldestReadableVersion)
        return false;
    if (!reader.getInt64(count) || count < 0 || count > param::kCount)
        return false;
    params.resize(static_cast<size_t>(count));
    for (double& value : params) {
        if (!reader.getDouble(value) || !std::isfinite(value))
            return false;
        value = std::clamp(value, 0.0, 1.0);
    }
    return true;
}

// False for a chunk that is short, truncated or invalid anywhere; nothing is read
// beyond size and no strip may end up with more than two channels.
bool parseChunk(const uint8_t* bytes, int32_t size, ParsedChunk& out) {
    if (!bytes || size <= 0)
        return false;
    ChunkReader reader(bytes, static_cast<size_t>(size));
    if (!readHeaderAndParameters(reader, out.version, out.params))
        return false;

    for (StripAudio& strip : out.audio) {
        if (!reader.getInt32(strip.frames) || strip.frames < 0 ||
            strip.frames > std::numeric_limits<int32_t>::max() / 2)
            return false;
        if (strip.frames == 0)
            continue;
        if (!reader.getInt32(strip.channels) || strip.channels < 1 || strip.channels > 2)
            return false;
        if (!reader.getInt32(strip.rate) || strip.rate <= 0)
            return false;
        if (static_cast<int64_t>(strip.frames) * strip.channels > kMaxSampleValues)
            return false;  // more audio than a sample may hold
        if (!reader.getFloats(strip.frames * strip.channels, strip.data))
            return false;
    }

    const auto text = [&reader](std::string& value) {
        return reader.getText(value) && value.size() <= static_cast<size_t>(kMaxStateTextBytes);
    };
    if (!text(out.presetName))
        return false;
    for (std::string& path : out.paths)
        if (!text(path))
            return false;
    for (std::string& folder : out.folders)
        if (!text(folder))
            return false;
    for (int32_t& flag : out.random)
        if (!reader.getInt32(flag))
            return false;
    for (std::string& name : out.names)
        if (!text(name))
            return false;
    for (std::string& colour : out.colors)
        if (!text(colour))
            return false;
    if (!text(out.leftColor))
        return false;
    if (out.version > 6) {
        // An entry that names no strip plays nothing: it is read as -1.
        for (int32_t& entry : out.noteTable) {
            if (!reader.getInt32(entry))
                return false;
            if (entry < -1 || entry >= SkinthunderSynth::kStripCount)
                entry = -1;
        }
        out.hasNoteTable = true;
    }
    if (out.version >= kFirstVersionWithPatterns) {
        for (int32_t s = 0; s < SkinthunderSynth::kStripCount; ++s) {
            StepPattern& pattern = out.stepPatterns[s];
            pattern.strip = s;
            if (!reader.getInt32(pattern.stepCount) || pattern.stepCount < 0 ||
                pattern.stepCount > PatternPlayer::kMaxSteps || !reader.getBytes(pattern.steps, sizeof pattern.steps))
                return false;
        }
        out.hasStepPatterns = true;
    }
    return reader.ok();
}

// The rescue candidate of a stored path: the part from its first "Samples" on, under
// the settings folder. Stored paths may come from another system with backslashes; a
// candidate with a ".." component is refused, so the rescue never leaves the folder.
std::string rescueCandidate(const std::string& path) {
    const size_t at = path.find("Samples");
    if (at == std::string::npos)
        return std::string();
    const std::string folder = getSettingsFolder();
    if (folder.empty())
        return std::string();
    std::string tail = path.substr(at);
    std::replace(tail.begin(), tail.end(), '\\', '/');
    size_t begin = 0;
    while (begin <= tail.size()) {
        const size_t end = std::min(tail.find('/', begin), tail.size());
        if (tail.compare(begin, end - begin, "..") == 0 && end - begin == 2)
            return std::string();
        begin = end + 1;
    }
    return folder + "/" + tail;
}

template <typename Exists>
SkinthunderSynth::ResolvedPath resolve(const std::string& path, Exists exists) {
    if (!path.empty() && exists(path))
        return {path, false};
    const std::string candidate = rescueCandidate(path);
    if (!candidate.empty() && exists(candidate))
        return {candidate, false};
    return {path, true};
}

}  // namespace

bool SkinthunderSynth::readStateParameters(const uint8_t* bytes, size_t size, std::vector<double>& values) {
    if (!bytes)
        return false;
    ChunkReader reader(bytes, size);
    int64_t version = 0;
    return readHeaderAndParameters(reader, version, values);
}

std::vector<uint8_t> SkinthunderSynth::getStateChunk() {
    std::lock_guard<std::mutex> lock(stripMutex);
    ChunkWriter writer;
    // The samples' audio is nearly all of the chunk; the texts and flags need a few KB.
    size_t audioBytes = 0;
    for (int32_t s = 0; s < kStripCount; ++s)
        if (const Sample* sample = stripSample(s))
            audioBytes += sizeof(float) * static_cast<size_t>(sample->channels) * static_cast<size_t>(sample->frames);
    writer.reserve(sizeof(double) * param::kCount + audioBytes + 16 * 1024);
    writer.putInt64(kChunkVersion);
    writer.putInt64(param::kCount);
    // RANDOM! is written as released, so that restoring a state never starts a random kit.
    // The engine's own value is left alone: a press that the host or the click latch still
    // holds stays held, so that their later values are not taken as a new press.
    for (int32_t id = 0; id < param::kCount; ++id)
        writer.putDouble(id == param::kRandomKit ? 0.0 : params[id]);

    for (int32_t s = 0; s < kStripCount; ++s) {
        const Sample* sample = stripSample(s);
        if (!sample || sample->frames == 0 || !sample->channel(0)) {
            writer.putInt32(0);
            continue;
        }
        writer.putInt32(sample->frames);
        writer.putInt32(sample->channels);
        writer.putInt32(sample->rate);
        for (int32_t c = 0; c < sample->channels; ++c)
            writer.putFloats(sample->channel(c), sample->frames);
    }

    writer.putText(preset);
    for (int32_t s = 0; s < kStripCount; ++s) {
        const Sample* sample = stripSample(s);
        writer.putText(sample ? sample->path : std::string());
    }
    for (const std::string& folder : stripFolders)
        writer.putText(folder);
    for (const auto& flag : stripRandomFlags)
        writer.putInt32(flag.load(std::memory_order_relaxed) != 0 ? 1 : 0);
    for (const std::string& name : stripNames)
        writer.putText(name);
    for (const std::string& colour : stripColors)
        writer.putText(colour);
    writer.putText(leftPanelColor);
    for (const auto& entry : noteTable)
        writer.putInt32(entry.load(std::memory_order_relaxed));
    for (const StepPattern& pattern : stepPatterns) {
        writer.putInt32(pattern.stepCount);
        writer.putBytes(pattern.steps, sizeof pattern.steps);
    }
    return writer.take();
}

bool SkinthunderSynth::setStateChunk(const uint8_t* bytes, int32_t size) {
    ParsedChunk chunk;
    if (!parseChunk(bytes, size, chunk))
        return false;

    // Everything that takes time happens before the strips are touched: the new samples
    // are built (so an allocation failure leaves the engine as it was) and the stored
    // paths looked up on disk.
    std::array<std::unique_ptr<Sample>, kStripCount> fresh;
    std::vector<float> channel;
    for (int32_t s = 0; s < kStripCount; ++s) {
        const StripAudio& audio = chunk.audio[s];
        fresh[s] = std::make_unique<Sample>(s);
        if (audio.frames == 0)
            continue;
        fresh[s]->rate = audio.rate;
        fresh[s]->channels = audio.channels;
        channel.resize(static_cast<size_t>(audio.frames));
        for (int32_t c = 0; c < audio.channels; ++c) {
            std::memcpy(channel.data(), audio.data + sizeof(float) * static_cast<size_t>(c) * audio.frames,
                        sizeof(float) * static_cast<size_t>(audio.frames));
            fresh[s]->setData(channel.data(), audio.frames, c);
        }
    }
    std::array<ResolvedPath, kStripCount> paths{};
    std::array<ResolvedPath, kStripCount> folders{};
    for (int32_t s = 0; s < kStripCount; ++s) {
        if (!chunk.paths[s].empty())
            paths[s] = resolveSamplePath(chunk.paths[s]);
        if (!chunk.folders[s].empty())
            folders[s] = resolveFolderPath(chunk.folders[s]);
    }

    std::array<bool, kStripCount> listFolder{};
    {
        std::lock_guard<std::mutex> lock(stripMutex);
        collectRetiredSamplesLocked();
        for (int32_t s = 0; s < kStripCount; ++s) {
            if (!chunk.paths[s].empty()) {
                fresh[s]->path = paths[s].path;
                fresh[s]->fileMissing.store(paths[s].missing, std::memory_order_relaxed);
                stripSamplePaths[s] = paths[s].path;
            }
            replaceStripSample(s, fresh[s].release());
        }
        if (!chunk.presetName.empty())
            preset = chunk.presetName;
        for (int32_t s = 0; s < kStripCount; ++s) {
            if (chunk.folders[s].empty() || folders[s].missing || folders[s].path == stripFolders[s])
                continue;
            stripFolders[s] = folders[s].path;
            listFolder[s] = true;
        }
        for (int32_t s = 0; s < kStripCount; ++s)
            stripRandomFlags[s].store(chunk.random[s], std::memory_order_relaxed);
        for (int32_t s = 0; s < kStripCount; ++s)
            if (!chunk.names[s].empty())
                setStripNameLocked(chunk.names[s], s);
        for (int32_t s = 0; s < kStripCount; ++s)
            if (!chunk.colors[s].empty() && stripColors[s] != chunk.colors[s]) {
                stripColors[s] = chunk.colors[s];
                flags.displayDirty = true;
            }
        if (!chunk.leftColor.empty())
            leftPanelColor = chunk.leftColor;
        if (chunk.hasNoteTable) {
            for (int32_t note = 0; note < kNoteCount; ++note)
                noteTable[note].store(chunk.noteTable[note], std::memory_order_relaxed);
            flags.noteTableRestored = true;
        }
        // The patterns after the note table, so that each plays the strip's note of this state.
        if (chunk.hasStepPatterns) {
            for (const StepPattern& pattern : chunk.stepPatterns)
                setStepPattern(pattern);
            flags.stepPatternsRestored = true;
        }
    }
    for (int32_t s = 0; s < kStripCount; ++s)
        if (listFolder[s])
            scanStripFolder(folders[s].path, s);

    applyStoredParameters(chunk.params.data(), static_cast<int32_t>(chunk.params.size()));
    appendHistory();
    flags.displayDirty = true;
    return true;
}

void SkinthunderSynth::applyStoredParameters(const double* values, int32_t count) {
    storeOnMainThread(0, values, std::clamp(count, 0, static_cast<int32_t>(param::kCount)));
    // Whoever restored the state learns that every parameter may have moved, so the
    // controller and the host can be brought in line.
    flags.paramsRestored = true;
}

SkinthunderSynth::ResolvedPath SkinthunderSynth::resolveSamplePath(const std::string& path) const {
    return resolve(path, [](const std::string& candidate) { return os::fileExists(candidate); });
}

SkinthunderSynth::ResolvedPath SkinthunderSynth::resolveFolderPath(const std::string& path) const {
    return resolve(path, [](const std::string& candidate) { return os::isDirectory(candidate); });
}

void SkinthunderSynth::loadStartupPreset() {
    const std::string folder = getSettingsFolder();
    if (folder.empty())
        return;
    const std::string directory = folder + "/Presets/Default";
    if (!os::isDirectory(directory))
        return;
    const std::string user = directory + "/userpreset.vstpreset";
    restorePresetFile(os::fileExists(user) ? user : directory + "/factorypreset.vstpreset");
}

bool SkinthunderSynth::restorePresetFile(const std::string& path) {
    // Only a regular file is read, opened without waiting on a pipe or a device; a file
    // larger than any valid preset is skipped before a byte is read.
    const os::RegularFile file(path);
    if (!file.isOpen())
        return false;
    const int64_t fileSize = file.size();
    if (fileSize < kPresetListOffsetField + 8 || fileSize > kMaxPresetFileSize)
        return false;

    uint8_t header[kPresetListOffsetField + 8];
    if (!file.readAt(0, header, sizeof header))
        return false;
    if (std::memcmp(header, "VST3", 4) != 0 || std::memcmp(header + 8, kSkinthunderPresetClassId, 32) != 0)
        return false;
    const int64_t listOffset = readPresetInt64(header + kPresetListOffsetField);
    if (listOffset < 0 || listOffset > fileSize - kPresetListHeaderSize)
        return false;

    // The whole list is checked before the first state is taken.
    uint8_t listHeader[kPresetListHeaderSize];
    if (!file.readAt(listOffset, listHeader, sizeof listHeader))
        return false;
    const int32_t count = readPresetInt32(listHeader + 4);
    if (!presetChunkCountIsSound(count, listOffset, fileSize))
        return false;
    std::vector<uint8_t> raw(static_cast<size_t>(count * kPresetChunkEntrySize));
    if (!raw.empty() && !file.readAt(listOffset + kPresetListHeaderSize, raw.data(), raw.size()))
        return false;
    std::vector<PresetChunkEntry> entries;
    for (int32_t i = 0; i < count; ++i) {
        const PresetChunkEntry entry = readPresetChunkEntry(raw.data() + i * kPresetChunkEntrySize);
        // Any entry that reaches outside the file marks it as damaged.
        if (entry.offset < 0 || entry.size < 0 || entry.offset > fileSize || entry.size > fileSize - entry.offset)
            return false;
        entries.push_back(entry);
    }
    if (!presetComponentStatesAreSound(entries, fileSize))
        return false;

    bool result = false;
    std::vector<uint8_t> data;
    for (const PresetChunkEntry& entry : entries) {
        if (!entry.is("Comp"))
            continue;  // the controller's own block ("Cont") is not the engine's
        data.resize(static_cast<size_t>(entry.size));
        if (!file.readAt(entry.offset, data.data(), data.size()))
            return false;
        result = setStateChunk(data.data(), static_cast<int32_t>(data.size()));
    }
    if (result)
        flags.paramsRestored = true;
    return result;
}

}  // namespace skinthunder
