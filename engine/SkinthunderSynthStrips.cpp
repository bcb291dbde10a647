// What each strip plays and how that changes: the built-in kit, loading files, strip
// folders and their file lists, stepping, random picks and random kits with their
// history, removal, preview, and the strips' names and colours.

#include <algorithm>
#include <cmath>
#include <random>
#include <string_view>

#include "engine/BuiltInKit.h"
#include "engine/Sample.h"
#include "engine/SkinthunderSynth.h"
#include "engine/Voice.h"
#include "engine/settings/SettingsFile.h"
#include "engine/settings/SettingsFolder.h"
#include "platform/os/FileStatus.h"
#include "platform/os/Utf8.h"

namespace skinthunder {

namespace {

bool validStrip(int32_t strip) {
    return strip >= 0 && strip < SkinthunderSynth::kStripCount;
}

// One Mersenne Twister for the whole process, seeded once from the system's random
// device and the clock.
std::mt19937& sharedRandomEngine() {
    static std::mt19937 engine = [] {
        std::random_device device;
        const auto now = std::chrono::high_resolution_clock::now().time_since_epoch();
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
        std::seed_seq seed{static_cast<uint32_t>(device()), static_cast<uint32_t>(nanoseconds)};
        return std::mt19937(seed);
    }();
    return engine;
}

std::mutex& sharedRandomMutex() {
    static std::mutex mutex;
    return mutex;
}

// A uniform index in 0..n-1: 32-bit draws, rejecting the top partial range.
uint32_t drawIndex(uint32_t n) {
    if (n <= 1)
        return 0;
    constexpr uint32_t kMax = 4294967295u;
    std::lock_guard<std::mutex> lock(sharedRandomMutex());
    std::mt19937& engine = sharedRandomEngine();
    if (kMax % n == n - 1)
        return static_cast<uint32_t>(engine()) % n;
    for (;;) {
        const uint32_t w = static_cast<uint32_t>(engine());
        if (w / n < kMax / n)
            return w % n;
    }
}

std::string parentFolder(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos)
        return std::string();
    std::string folder = path.substr(0, cut);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

std::string lastComponent(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

void SkinthunderSynth::buildBuiltInKit() {
    std::lock_guard<std::mutex> lock(stripMutex);
    for (int32_t s = 0; s < kStripCount; ++s) {
        auto sample = std::make_unique<Sample>(s);
        sample->rate = 28000;
        const BuiltInKitEntry& entry = builtInKitEntry(s);
        if (entry.frames > 0) {
            const KitSound sound = builtInKitSound(entry.sound);
            sample->setData(sound.data, std::min(entry.frames, sound.frames), 0);
            sample->rate = entry.rate;
            sample->gain = entry.gain;
        }
        replaceStripSample(s, sample.release());
    }
    kitBuilt.store(true, std::memory_order_release);
}

void SkinthunderSynth::replaceStripSample(int32_t strip, Sample* replacement) {
    Sample* old = slots[strip].exchange(replacement, std::memory_order_seq_cst);
    slotsPublished.fetch_add(1, std::memory_order_seq_cst);
    if (old) {
        old->retired.store(true, std::memory_order_relaxed);
        retiredSamples.push_back(old);
    }
}

void SkinthunderSynth::collectRetiredSamples() {
    std::lock_guard<std::mutex> lock(stripMutex);
    collectRetiredSamplesLocked();
}

void SkinthunderSynth::collectRetiredSamplesLocked() {
    if (retiredSamples.empty())
        return;
    // Every audio section that could still have picked up a retired sample from its slot
    // must end before the voice counts tell the truth.
    audioSections.waitForRunningSections();
    std::vector<Sample*> unheld;
    auto kept = retiredSamples.begin();
    for (Sample* sample : retiredSamples) {
        if (sample->retired.load(std::memory_order_relaxed) && sample->voiceCount.load(std::memory_order_seq_cst) == 0)
            unheld.push_back(sample);
        else
            *kept++ = sample;
    }
    retiredSamples.erase(kept, retiredSamples.end());
    if (unheld.empty())
        return;
    // A voice count reaches 0 inside an audio section that may still touch the sample
    // after it (the voice that ended writes its last play position): let the sections
    // running now end too. No later section can reach an unheld retired sample.
    audioSections.waitForRunningSections();
    for (Sample* sample : unheld)
        delete sample;
}

void SkinthunderSynth::setFileLoadObserver(std::function<void(const std::string&)> observer) {
    fileLoadObserver = std::move(observer);
}

std::unique_ptr<Sample> SkinthunderSynth::readSampleFile(const std::string& path, int32_t strip) const {
    if (path.empty())
        return nullptr;
    if (fileLoadObserver)
        fileLoadObserver(path);
    // The loader reads regular files only and refuses sounds larger than a strip may hold
    // (whose state could not be restored) before it reads them.
    auto sample = std::make_unique<Sample>(strip);
    sample->path = path;
    if (!sample->load(path, true))
        return nullptr;
    return sample;
}

void SkinthunderSynth::publishSampleLocked(int32_t strip, std::unique_ptr<Sample> sample, const std::string& path) {
    replaceStripSample(strip, sample.release());
    // The new sample arrives with start 0 and end at its last frame; the parameters follow.
    applyParameter(param::kStart + strip, 0.0);
    applyParameter(param::kEnd + strip, 1.0);
    stripSamplePaths[strip] = path;
    flags.displayDirty = true;
    flags.sampleViewDirty = true;
}

bool SkinthunderSynth::loadSampleIntoStrip(const std::string& path, int32_t strip, bool setFolder) {
    if (!validStrip(strip))
        return false;
    std::unique_ptr<Sample> sample = readSampleFile(path, strip);
    if (!sample)
        return false;
    {
        std::lock_guard<std::mutex> lock(stripMutex);
        publishSampleLocked(strip, std::move(sample), path);
    }
    if (setFolder) {
        const std::string folder = parentFolder(path);
        if (!folder.empty())
            setStripFolder(folder, strip);
    }
    return true;
}

bool SkinthunderSynth::setStripFolder(const std::string& folder, int32_t strip) {
    if (!validStrip(strip))
        return false;
    scanStripFolder(folder, strip);
    if (params[param::kAutoSetStripName] >= 0.5)
        autoNameStrips();
    return true;
}

void SkinthunderSynth::scanStripFolder(const std::string& folder, int32_t strip) {
    if (!validStrip(strip) || folder.empty() || !os::isValidUtf8(folder))
        return;
    // Only regular files (links followed): no subfolder, no pipe or device named "*.wav",
    // no link that leads nowhere. Names starting with "." are hidden. The listing of a huge
    // folder stops at its bound and keeps the files found before it.
    const auto wanted = [](std::string_view name) {
        return name[0] != '.' && endsWith(name, ".wav") && os::isValidUtf8(name);
    };
    std::vector<std::string> names;
    if (!os::listRegularFiles(folder, wanted, names, kMaxStripFolderEntries))
        return;
    std::vector<std::string> kept;
    kept.reserve(names.size());
    long long bytes = 0;
    for (const std::string& name : names) {
        std::string path = folder + "/" + name;
        bytes += static_cast<long long>(path.size());
        if (bytes > kMaxStripFileListBytes)
            break;
        kept.push_back(std::move(path));
    }
    if (kept.empty())
        return;  // an empty or unreadable folder leaves the list, folder and settings alone

    {
        std::lock_guard<std::mutex> lock(stripMutex);
        const auto count = static_cast<int32_t>(kept.size());
        stripFileLists[strip] = std::move(kept);
        fileCursors[strip] = std::min<int32_t>(fileCursors[strip], count - 1);
        stripFolders[strip] = folder;
    }
    writeStripFolderSetting(strip, folder);
}

void SkinthunderSynth::writeStripFolderSetting(int32_t strip, const std::string& folder) {
    std::lock_guard<std::mutex> lock(settingsMutex);
    const SettingsFile file(settingsFilePath());
    const std::string key = "samplepath" + std::to_string(strip);
    // A folder the file already names (every strip's at start, a step or random pick in the
    // strip's own folder) leaves the file alone: no rewrite and flush for nothing.
    SettingsData stored;
    if (file.read(stored) && stored.get("Plugin").get(key) == folder)
        return;
    file.modify([&](SettingsData& data) { data.get("Plugin").get(key) = folder; });
}

int32_t SkinthunderSynth::findFileIndex(const std::string& path, int32_t strip) const {
    if (!validStrip(strip))
        return 0;
    const auto& list = stripFileLists[strip];
    const auto found = std::find(list.begin(), list.end(), path);
    return found == list.end() ? 0 : static_cast<int32_t>(found - list.begin());
}

bool SkinthunderSynth::previousSample(int32_t strip) {
    return validStrip(strip) && stepSample(strip, -1);
}

bool SkinthunderSynth::nextSample(int32_t strip) {
    return validStrip(strip) && stepSample(strip, 1);
}

bool SkinthunderSynth::stepSample(int32_t strip, int32_t direction) {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(stripMutex);
        const auto& list = stripFileLists[strip];
        const auto n = static_cast<int32_t>(list.size());
        if (n == 0)
            return false;
        if (fileCursorStale[strip]) {
            fileCursors[strip] = findFileIndex(stripSamplePaths[strip], strip);
            fileCursorStale[strip] = false;
        }
        // The list may have been listed again since the last step: bring the cursor back in.
        int32_t cursor = std::clamp(fileCursors[strip], 0, n - 1) + direction;
        if (cursor < 0)
            cursor = n - 1;
        else if (cursor >= n)
            cursor = 0;
        fileCursors[strip] = cursor;
        path = list[cursor];
    }
    return loadSampleIntoStrip(path, strip, true);
}

bool SkinthunderSynth::randomizeStrip(int32_t strip, bool recordHistory) {
    if (!validStrip(strip))
        return false;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(stripMutex);
        const auto n = static_cast<uint32_t>(stripFileLists[strip].size());
        if (n == 0)
            return false;
        path = stripFileLists[strip][drawIndex(n)];
    }
    const bool loaded = loadSampleIntoStrip(path, strip, true);
    if (loaded && strip == selectedStrip()) {
        std::lock_guard<std::mutex> lock(stripMutex);
        fileCursorStale[strip] = true;
    }
    if (recordHistory)
        appendHistory();
    return loaded;
}

void SkinthunderSynth::appendHistory() {
    std::lock_guard<std::mutex> lock(stripMutex);
    appendHistoryLocked();
}

void SkinthunderSynth::appendHistoryLocked() {
    randomHistory.push_back(stripSamplePaths);
    randomHistoryIndex = static_cast<int32_t>(randomHistory.size()) - 1;
}

void SkinthunderSynth::randomizeAll() {
    startTask(&SkinthunderSynth::randomKitTask);
}

void SkinthunderSynth::undoRandom() {
    startTask(&SkinthunderSynth::historyBackTask);
}

void SkinthunderSynth::redoRandom() {
    startTask(&SkinthunderSynth::historyForwardTask);
}

void SkinthunderSynth::startTask(void (SkinthunderSynth::*body)()) {
    bool expected = false;
    if (!taskBusy.compare_exchange_strong(expected, true))
        return;  // one task at a time; a second request is ignored
    task = std::async(std::launch::async, [this, body] {
        if (!taskBusy.load(std::memory_order_acquire))
            return;  // cancelled by the destructor before it began
        (this->*body)();
        taskBusy.store(false, std::memory_order_release);
    });
}

void SkinthunderSynth::waitForTask() {
    if (task.valid())
        task.wait();
}

void SkinthunderSynth::randomKitTask() {
    collectRetiredSamples();
    for (int32_t s = 0; s < kStripCount; ++s) {
        if (!taskBusy.load(std::memory_order_acquire))
            return;  // the engine is going away
        if (stripRandomFlags[s].load(std::memory_order_relaxed) != 0)
            randomizeStrip(s, false);
    }
    appendHistory();
    flags.sampleViewDirty = true;
    flags.displayDirty = true;
}

void SkinthunderSynth::applyHistoryRecord(const std::array<std::string, kStripCount>& record) {
    for (int32_t s = 0; s < kStripCount; ++s) {
        {
            std::lock_guard<std::mutex> lock(stripMutex);
            if (record[s].empty() || record[s] == stripSamplePaths[s])
                continue;
        }
        loadSampleIntoStrip(record[s], s, true);
        std::lock_guard<std::mutex> lock(stripMutex);
        stripSamplePaths[s] = record[s];
        fileCursorStale[s] = true;
    }
}

void SkinthunderSynth::historyBackTask() {
    std::array<std::string, kStripCount> record;
    {
        std::lock_guard<std::mutex> lock(stripMutex);
        collectRetiredSamplesLocked();
        const auto records = static_cast<int32_t>(randomHistory.size());
        if (randomHistoryIndex >= records)
            return;
        randomHistoryIndex = std::max(0, randomHistoryIndex - 1);
        record = randomHistory[randomHistoryIndex];
    }
    applyHistoryRecord(record);
    flags.sampleViewDirty = true;
    flags.displayDirty = true;
}

void SkinthunderSynth::historyForwardTask() {
    std::array<std::string, kStripCount> record;
    {
        std::lock_guard<std::mutex> lock(stripMutex);
        collectRetiredSamplesLocked();
        const auto records = static_cast<int32_t>(randomHistory.size());
        const int32_t current = randomHistoryIndex;
        if (current < records && current + 1 < records) {
            randomHistoryIndex = current + 1;
            record = randomHistory[randomHistoryIndex];
        } else {
            if (current < records)
                randomHistoryIndex = records - 1;
            return;
        }
    }
    applyHistoryRecord(record);
    flags.sampleViewDirty = true;
    flags.displayDirty = true;
}

bool SkinthunderSynth::removeSample(int32_t strip) {
    if (!validStrip(strip))
        return false;
    std::lock_guard<std::mutex> lock(stripMutex);
    Sample* current = stripSample(strip);
    if (!current || current->frames == 0)
        return false;
    // The voices belong to the audio thread: it releases the strip's notes at the start
    // of its next block, exactly as a note-off of every note mapped to the strip.
    stripsToRelease.fetch_or(1u << strip, std::memory_order_acq_rel);
    replaceStripSample(strip, new Sample(strip));
    stripSamplePaths[strip].clear();
    flags.displayDirty = true;
    flags.sampleViewDirty = true;
    return true;
}

bool SkinthunderSynth::previewFile(const std::string& path) {
    previewPlaying.store(false, std::memory_order_release);
    auto fresh = std::make_unique<Sample>(0);
    fresh->outBus.store(static_cast<int32_t>(std::lround(params[param::kPreviewOut] * 15.0)),
                        std::memory_order_relaxed);
    const bool loaded = fresh->load(path, false);

    // The audio thread may be inside the preview with the old sample: unpublish it and
    // wait for that block to end before freeing it.
    Sample* old = previewSample.exchange(loaded ? fresh.release() : nullptr, std::memory_order_seq_cst);
    audioSections.waitForRunningSections();
    delete old;
    if (!loaded)
        return false;
    previewPosition = 0.0;
    previewPlaying.store(true, std::memory_order_release);
    return true;
}

bool SkinthunderSynth::setStripName(const std::string& name, int32_t strip) {
    if (!validStrip(strip))
        return false;
    std::lock_guard<std::mutex> lock(stripMutex);
    return setStripNameLocked(name, strip);
}

bool SkinthunderSynth::setStripNameLocked(const std::string& name, int32_t strip) {
    const std::string cut = name.substr(0, 5);
    if (cut == stripNames[strip])
        return false;
    stripNames[strip] = cut;
    flags.displayDirty = true;
    return true;
}

void SkinthunderSynth::autoNameStrips() {
    std::lock_guard<std::mutex> lock(stripMutex);
    autoNameStripsLocked();
}

void SkinthunderSynth::autoNameStripsLocked() {
    for (int32_t s = 0; s < kStripCount; ++s) {
        if (stripFolders[s].empty())
            continue;
        std::string name = lastComponent(stripFolders[s]).substr(0, 5);
        // "Kick_" names the strip "Kick", "Hats-" "Hats"; under three bytes an
        // underscore stays.
        if ((name.size() >= 3 && name.back() == '_') || (!name.empty() && name.back() == '-'))
            name.pop_back();
        stripNames[s] = name;
    }
    flags.displayDirty = true;
}

void SkinthunderSynth::resetStripNames() {
    std::lock_guard<std::mutex> lock(stripMutex);
    for (int32_t s = 0; s < kStripCount; ++s)
        setStripNameLocked(std::to_string(s + 1), s);
}

void SkinthunderSynth::storeStripColor(int32_t strip, const std::string& colour) {
    // A text longer than a state may carry is no colour; keeping it would make the
    // engine's own state impossible to restore.
    if (!validStrip(strip) || colour.size() > static_cast<size_t>(kMaxStateTextBytes))
        return;
    std::lock_guard<std::mutex> lock(stripMutex);
    if (stripColors[strip] != colour) {
        stripColors[strip] = colour;
        flags.displayDirty = true;
    }
}

void SkinthunderSynth::storeLeftColor(const std::string& colour) {
    if (colour.size() > static_cast<size_t>(kMaxStateTextBytes))
        return;
    std::lock_guard<std::mutex> lock(stripMutex);
    if (leftPanelColor != colour) {
        leftPanelColor = colour;
        flags.displayDirty = true;
    }
}

bool SkinthunderSynth::setPresetNameFromPath(const std::string& path) {
    if (path.empty())
        return false;
    const std::string name = lastComponent(path);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos)
        return false;
    std::lock_guard<std::mutex> lock(stripMutex);
    preset = name.substr(0, dot).substr(0, 24);
    flags.displayDirty = true;
    return true;
}

// ---- read access ------------------------------------------------------------------------

std::string SkinthunderSynth::presetName() const {
    std::lock_guard<std::mutex> lock(stripMutex);
    return preset;
}

std::string SkinthunderSynth::stripName(int32_t strip) const {
    std::lock_guard<std::mutex> lock(stripMutex);
    return validStrip(strip) ? stripNames[strip] : std::string();
}

std::string SkinthunderSynth::stripColor(int32_t strip) const {
    std::lock_guard<std::mutex> lock(stripMutex);
    return validStrip(strip) ? stripColors[strip] : std::string();
}

std::string SkinthunderSynth::leftColor() const {
    std::lock_guard<std::mutex> lock(stripMutex);
    return leftPanelColor;
}

std::string SkinthunderSynth::stripFolder(int32_t strip) const {
    std::lock_guard<std::mutex> lock(stripMutex);
    return validStrip(strip) ? stripFolders[strip] : std::string();
}

std::string SkinthunderSynth::stripSamplePath(int32_t strip) const {
    std::lock_guard<std::mutex> lock(stripMutex);
    return validStrip(strip) ? stripSamplePaths[strip] : std::string();
}

std::vector<std::string> SkinthunderSynth::stripFileList(int32_t strip) const {
    std::lock_guard<std::mutex> lock(stripMutex);
    return validStrip(strip) ? stripFileLists[strip] : std::vector<std::string>();
}

int32_t SkinthunderSynth::stripRandom(int32_t strip) const {
    return validStrip(strip) ? stripRandomFlags[strip].load(std::memory_order_relaxed) : 0;
}

int32_t SkinthunderSynth::historySize() const {
    std::lock_guard<std::mutex> lock(stripMutex);
    return static_cast<int32_t>(randomHistory.size());
}

int32_t SkinthunderSynth::historyIndex() const {
    std::lock_guard<std::mutex> lock(stripMutex);
    return randomHistoryIndex;
}

size_t SkinthunderSynth::retiredSampleCount() const {
    std::lock_guard<std::mutex> lock(stripMutex);
    return retiredSamples.size();
}

}  // namespace skinthunder
