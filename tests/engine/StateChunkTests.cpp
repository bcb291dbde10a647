// The engine state chunk: its byte layout, round trips, older versions and shorter
// parameter lists, refusals, path rescue under the settings folder's "Samples", the
// hand-over while audio runs, and the start-up preset read from a preset file.

#include <sndfile.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

#include "engine/Voice.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/StepPatternChunks.h"
#include "tests/support/PipeTrap.h"

namespace skinthunder::test {
namespace {

namespace fs = std::filesystem;

// ---- an independent model of the chunk layout ----------------------------------------------

struct StripAudio {
    // Zero frames marks an empty strip: serialize then writes only this field and parse reads
    // nothing more for the strip. Any other count, negative included, is followed by channels,
    // rate and data.
    int32_t frames = 0;
    int32_t channels = 0;
    int32_t rate = 0;
    std::vector<float> data;  // channel 0, then channel 1
};

// A strip's step pattern as the chunk stores it: the step count and 128 steps.
struct PatternModel {
    // The default of 16 steps matches what a fresh engine writes for every strip, as
    // FreshEngineChunkLayout checks.
    int32_t stepCount = 16;
    // All 128 step bytes are written whatever stepCount says, so steps past the count still take
    // room in the chunk.
    uint8_t steps[128] = {};
};
// Each of the 16 strips stores a 4-byte step count and 128 step bytes: 16 × 132 = 2112 bytes at
// the very end of a version 8 chunk. The refusal cases count back from the end by this size to
// reach the note table and the left colour.
constexpr size_t kPatternBytes = 16 * (4 + 128);

// Lists the chunk's fields in the order they are written. serialize and parse are its two
// directions, so a test can parse an engine chunk, change one field and serialize it back into a
// chunk the engine never wrote.
struct ChunkModel {
    // parse sets hasTable and hasPatterns from the version, but serialize follows only the flags.
    // A test that changes the version must set the flags to match, as the version 6 cases do.
    int64_t version = 8;
    std::vector<double> params;
    StripAudio audio[16];
    std::string preset;
    std::string paths[16];
    std::string folders[16];
    int32_t random[16] = {};
    std::string names[16];
    std::string colors[16];
    std::string left;
    // Only versions above 6 carry the 128-entry note table; parse derives this flag from the
    // version.
    bool hasTable = true;
    int32_t table[128] = {};
    bool hasPatterns = true;  // version 8 on
    PatternModel patterns[16];
    std::vector<uint8_t> trailer;  // bytes after the last field
};

// Builds a chunk in raw bytes, in the machine's own byte order, with nothing between fields.
class Bytes {
public:
    template <typename T>
    void put(T value) {
        // Copies the value's object representation as it lies in memory, so an int64_t adds 8
        // bytes and a double adds 8.
        const auto* p = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), p, p + sizeof(T));
    }
    void text(const std::string& s) {
        // A text is an int32 length followed by its bytes with no terminator, so an empty string
        // takes only the 4-byte zero.
        put<int32_t>(static_cast<int32_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> out;
};

// Checks nothing, so tests can build chunks the engine must refuse (3 channels, negative frames,
// 129 steps) that still have every field in its place.
std::vector<uint8_t> serialize(const ChunkModel& m) {
    Bytes b;
    b.put<int64_t>(m.version);
    b.put<int64_t>(static_cast<int64_t>(m.params.size()));
    for (double v : m.params)
        b.put<double>(v);
    for (const StripAudio& a : m.audio) {
        b.put<int32_t>(a.frames);
        // Only an exact zero skips the rest. frames = -1 on an empty strip therefore writes
        // channels 0, rate 0 and no data, and the chunk stays well framed around the bad count.
        if (a.frames == 0)
            continue;
        b.put<int32_t>(a.channels);
        b.put<int32_t>(a.rate);
        // The data is written as stored and its length need not equal frames × channels. This is
        // how "frames more than the chunk holds" claims 10000000 frames over a few thousand
        // floats.
        for (float v : a.data)
            b.put<float>(v);
    }
    b.text(m.preset);
    for (const auto& s : m.paths)
        b.text(s);
    for (const auto& s : m.folders)
        b.text(s);
    for (int32_t r : m.random)
        b.put<int32_t>(r);
    for (const auto& s : m.names)
        b.text(s);
    for (const auto& s : m.colors)
        b.text(s);
    b.text(m.left);
    // The version field is not consulted here; only the flags decide whether the table and the
    // patterns appear.
    if (m.hasTable)
        for (int32_t e : m.table)
            b.put<int32_t>(e);
    if (m.hasPatterns)
        for (const PatternModel& p : m.patterns) {
            b.put<int32_t>(p.stepCount);
            b.out.insert(b.out.end(), p.steps, p.steps + 128);
        }
    // Trailing bytes imitate a newer version's extra fields. Such a chunk no longer parses here,
    // because parse demands the buffer be used up exactly, so these tests only serialize it and
    // feed it to the engine.
    b.out.insert(b.out.end(), m.trailer.begin(), m.trailer.end());
    return b.out;
}

// Reads the chunk with a bounds check on every read. A short read sets failed and leaves the
// position where it was. Later reads may still succeed, but parse rejects the chunk at the end
// whenever failed is set.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& bytes) : in(bytes) {}
    template <typename T>
    T get() {
        T value{};
        // The check comes before the memcpy, so a read past the end returns the zero-initialised
        // value and never touches memory outside the buffer.
        if (at + sizeof(T) > in.size()) {
            failed = true;
            return value;
        }
        std::memcpy(&value, in.data() + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    std::string text() {
        const auto length = get<int32_t>();
        // failed is tested first, so a length from a read that ran off the end is never used. A
        // negative length, or one longer than the remaining bytes, also fails.
        if (failed || length < 0 || at + static_cast<size_t>(length) > in.size()) {
            failed = true;
            return {};
        }
        std::string s(reinterpret_cast<const char*>(in.data() + at), static_cast<size_t>(length));
        at += static_cast<size_t>(length);
        return s;
    }
    // A reference to the caller's buffer, so a Reader must not outlive the vector it was given.
    const std::vector<uint8_t>& in;
    size_t at = 0;
    bool failed = false;
};

// Parses a chunk the engine wrote; the whole buffer must be used up exactly.
std::optional<ChunkModel> parse(const std::vector<uint8_t>& bytes) {
    Reader r(bytes);
    ChunkModel m;
    m.version = r.get<int64_t>();
    const auto count = r.get<int64_t>();
    // The count is bounded before the loop. A fresh engine writes exactly 1184, and a negative or
    // larger count ends parsing here, before any allocation.
    if (r.failed || count < 0 || count > 1184)
        return std::nullopt;
    // Each read past the end only sets failed, so the loop runs at most 1184 times whatever the
    // buffer holds.
    for (int64_t i = 0; i < count; ++i)
        m.params.push_back(r.get<double>());
    for (StripAudio& a : m.audio) {
        a.frames = r.get<int32_t>();
        if (a.frames == 0)
            continue;
        a.channels = r.get<int32_t>();
        a.rate = r.get<int32_t>();
        // Channels must be 1 or 2 and frames positive before any data is read. That rejects the
        // engine's "3 channels" or "-1 frames" mistakes, if it ever wrote them.
        if (r.failed || a.channels < 1 || a.channels > 2 || a.frames < 0)
            return std::nullopt;
        // The product is formed in int64, so 0x7FFFFFF0 frames × 2 channels cannot overflow. The
        // loop stops at the first failed read instead of pushing billions of zeros.
        for (int64_t i = 0; i < int64_t{a.frames} * a.channels && !r.failed; ++i)
            a.data.push_back(r.get<float>());
    }
    m.preset = r.text();
    for (auto& s : m.paths)
        s = r.text();
    for (auto& s : m.folders)
        s = r.text();
    for (auto& v : m.random)
        v = r.get<int32_t>();
    for (auto& s : m.names)
        s = r.text();
    for (auto& s : m.colors)
        s = r.text();
    m.left = r.text();
    // Versions 7, 8 and 9 all have the table; version 6 and below end with the left colour.
    m.hasTable = m.version > 6;
    if (m.hasTable)
        for (auto& e : m.table)
            e = r.get<int32_t>();
    // Patterns follow the table from version 8 on, so a version 9 chunk is read the same way up to
    // the patterns.
    m.hasPatterns = m.version > 7;
    if (m.hasPatterns)
        for (PatternModel& p : m.patterns) {
            p.stepCount = r.get<int32_t>();
            for (uint8_t& step : p.steps)
                step = r.get<uint8_t>();
        }
    // Any leftover byte makes the parse fail, which also catches a chunk the engine wrote longer
    // than this model expects.
    if (r.failed || r.at != bytes.size())
        return std::nullopt;
    return m;
}

// ---- preset files --------------------------------------------------------------------------

constexpr const char* kClassId = "565354736B6E74536B696E7468756E64";

// One chunk-list entry: a 4-character id, the absolute file offset of its block and the block's
// size. Each entry takes 4 + 8 + 8 = 20 bytes, which the damage tests use to step from one entry
// to the next.
struct PresetEntry {
    std::string id;
    int64_t offset;
    int64_t size;
};

// A preset file: header, the data blocks, then the chunk list. Offsets of entries left at
// -1 point at their data block.
std::string presetFile(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& blocks) {
    // The header: 4 magic bytes, an int32 version at offset 4, the 32-character class id at 8 to
    // 39 and the int64 list offset at 40 to 47. The first data block therefore starts at offset
    // 48.
    std::string file = "VST3";
    int32_t version = 1;
    file.append(reinterpret_cast<const char*>(&version), 4);
    file += kClassId;
    // The list offset is only known once every block is appended, so 8 zero bytes hold its place
    // until the memcpy below.
    file.append(8, '\0');  // list offset, written below
    std::vector<PresetEntry> entries;
    for (const auto& [id, data] : blocks) {
        // Each entry's offset is the file size at the moment its block is appended, so the first
        // block's offset is 48.
        entries.push_back({id, static_cast<int64_t>(file.size()), static_cast<int64_t>(data.size())});
        file.append(reinterpret_cast<const char*>(data.data()), data.size());
    }
    const int64_t listOffset = static_cast<int64_t>(file.size());
    // Patches the placeholder at offset 40, which is where the damage tests peek and poke the list
    // offset.
    std::memcpy(&file[40], &listOffset, 8);
    // The list is a "List" tag and an int32 count, so the first entry starts at listOffset + 8.
    file += "List";
    const auto count = static_cast<int32_t>(entries.size());
    file.append(reinterpret_cast<const char*>(&count), 4);
    for (const PresetEntry& e : entries) {
        // The id is appended as given. Only 4-character ids keep the 20-byte entry layout the
        // damage tests rely on.
        file += e.id;
        file.append(reinterpret_cast<const char*>(&e.offset), 8);
        file.append(reinterpret_cast<const char*>(&e.size), 8);
    }
    return file;
}

// A filler block for the controller entry. The tests use it only to show that its presence or
// place in the list does not disturb the state entry.
std::vector<uint8_t> controllerState() { return std::vector<uint8_t>(32, 0x5A); }

template <typename T>
void poke(std::string& file, size_t at, T value) {
    std::memcpy(&file[at], &value, sizeof(T));
}

template <typename T>
T peek(const std::string& file, size_t at) {
    T value;
    std::memcpy(&value, &file[at], sizeof(T));
    return value;
}

// ---- fixture -------------------------------------------------------------------------------

class StateChunk : public EngineFixture {
protected:
    // Gives the engine a state that differs from a fresh one in every chunk field.
    void changeEverything(SkinthunderSynth& e) {
        // Placed under the data home, so the rescue and the file listing see a real folder holding
        // this one file.
        const std::string folder = home.dataHome() + "/Stereo";
        fs::create_directories(folder);
        stereoPath = folder + "/wide.wav";
        // 3000 stereo frames at 48000 Hz. Channel 0 is 0.002 × (i % 31) and channel 1 is -0.001 ×
        // (i % 97), so at frame 5 they hold 0.01 and -0.005, as the writer test checks.
        ASSERT_TRUE(writeSoundFile(stereoPath, 2, 48000, 3000, SF_FORMAT_WAV,
                                   [](int i, int c) { return c ? -0.001f * (i % 97) : 0.002f * (i % 31); }));
        ASSERT_TRUE(e.loadSampleIntoStrip(stereoPath, 2, true));
        // Strip 7 is emptied, so its audio block shrinks to the single zero frame count.
        ASSERT_TRUE(e.removeSample(7));
        e.applyParameter(param::kVolume + 1, 0.3);
        e.applyParameter(param::kStart + 2, 0.1);
        e.applyParameter(param::kLoopEnd + 2, 0.9);
        e.applyParameter(param::kFxType + 16 + 4, 3.0 / 11.0);
        e.applyParameter(param::kSelectPad, 2.0 / 15.0);
        e.applyParameter(param::kRandomKit, 1.0);  // never written
        // A value with many digits, compared with EXPECT_EQ after the round trip, so it must
        // survive bit for bit.
        e.applyParameter(1100, 0.123456789012345);
        e.setPresetName("Round Trip");
        e.setStripName("Kick", 0);
        e.setStripName("Snr", 1);
        e.storeStripColor(3, "#ff8000ff");
        e.storeLeftColor("#203040ff");
        e.setStripRandom(5, 0);
        e.setStripRandom(6, 0);
        // Note 60 now plays strip 3 and note 36 plays no strip, which shows up as table[60] = 3
        // and table[36] = -1.
        e.assignNote(60, 3);
        e.assignNote(36, -1);
    }

    std::vector<uint8_t> chunkOf(SkinthunderSynth& e) { return e.getStateChunk(); }

    std::string stereoPath;
};

// ---- layout --------------------------------------------------------------------------------

TEST_F(StateChunk, FreshEngineChunkLayout) {
    // The press is held at 1 before the chunk is written, to show the chunk stores 0 while the
    // live value stays 1.
    engine->applyParameter(param::kRandomKit, 1.0);
    const std::vector<uint8_t> bytes = engine->getStateChunk();
    const auto m = parse(bytes);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->version, 8);
    ASSERT_EQ(m->params.size(), 1184u);
    for (int id = 0; id < 1184; ++id)
        EXPECT_EQ(m->params[id], id == param::kRandomKit ? 0.0 : engine->parameter(id)) << id;
    EXPECT_EQ(engine->parameter(param::kRandomKit), 1.0) << "writing the chunk leaves a held press alone";
    // The rate each built-in sound carries. Strip 15 has no built-in sound, so its entry is
    // unused.
    const int rates[16] = {28000, 25500, 28000, 28000, 25500, 28000, 28000, 28000,
                           18666, 28000, 14000, 14000, 28000, 44100, 44100, 0};
    for (int s = 0; s < 16; ++s) {
        const Sample* sample = engine->stripSample(s);
        EXPECT_EQ(m->audio[s].frames, sample->frames) << s;
        // The empty strip writes only its zero frame count, so no channels, rate or data are
        // parsed for it.
        if (s == 15) {
            EXPECT_EQ(m->audio[s].frames, 0);
            continue;
        }
        EXPECT_EQ(m->audio[s].channels, 1) << s;
        EXPECT_EQ(m->audio[s].rate, rates[s]) << s;
        // The built-in sounds are mono, so the stored data is exactly channel 0 of the live
        // sample.
        EXPECT_TRUE(std::equal(m->audio[s].data.begin(), m->audio[s].data.end(), sample->channel(0))) << s;
    }
    EXPECT_EQ(m->preset, "Default");
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(m->paths[s], "");
        EXPECT_EQ(m->folders[s], "");
        EXPECT_EQ(m->random[s], 1);
        EXPECT_EQ(m->names[s], std::to_string(s + 1));
        EXPECT_EQ(m->colors[s], "#1CACF5FF");
    }
    EXPECT_EQ(m->left, "");
    for (int n = 0; n < 128; ++n)
        EXPECT_EQ(m->table[n], n >= 36 && n <= 51 ? n - 36 : -1) << n;
    for (int s = 0; s < 16; ++s) {
        EXPECT_EQ(m->patterns[s].stepCount, 16) << "every strip starts with 16 empty steps";
        EXPECT_EQ(std::count(m->patterns[s].steps, m->patterns[s].steps + 128, 0), 128) << s;
    }
}

TEST_F(StateChunk, WriterStoresStereoAudioChannelAfterChannelAndTheStripTexts) {
    changeEverything(*engine);
    const auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    const StripAudio& a = m->audio[2];
    ASSERT_EQ(a.frames, 3000);
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.rate, 48000);
    // Channels are stored one after the other, so index 5 is channel 0 at frame 5 and index 3005
    // is channel 1 at frame 5.
    EXPECT_FLOAT_EQ(a.data[5], 0.002f * 5);
    EXPECT_FLOAT_EQ(a.data[3000 + 5], -0.001f * 5);
    EXPECT_EQ(m->audio[7].frames, 0) << "a removed strip writes only its 0";
    EXPECT_EQ(m->paths[2], stereoPath);
    EXPECT_EQ(m->folders[2], home.dataHome() + "/Stereo");
    EXPECT_EQ(m->random[5], 0);
    EXPECT_EQ(m->names[0], "Kick");
    EXPECT_EQ(m->colors[3], "#ff8000ff");
    EXPECT_EQ(m->left, "#203040ff");
    EXPECT_EQ(m->preset, "Round Trip");
    EXPECT_EQ(m->table[60], 3);
    EXPECT_EQ(m->table[36], -1);
    // The held press set in changeEverything is written as 0.
    EXPECT_EQ(m->params[param::kRandomKit], 0.0);
}

// ---- round trips ---------------------------------------------------------------------------

TEST_F(StateChunk, RoundTripRestoresParametersSamplesTextsAndNoteTable) {
    SkinthunderSynth restored;  // built before the settings file learns any folder
    restored.prepare(44100.0, 256);
    changeEverything(*engine);
    const std::vector<uint8_t> bytes = engine->getStateChunk();

    // The flag is cleared first, so the checks that follow show this restore raised it.
    restored.flags.paramsRestored = false;
    ASSERT_TRUE(restored.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_TRUE(restored.flags.paramsRestored.load());
    EXPECT_TRUE(restored.flags.noteTableRestored.load());
    EXPECT_TRUE(restored.flags.displayDirty.load());
    // Byte-for-byte equality covers every field at once, including the audio and the paths.
    EXPECT_EQ(restored.getStateChunk(), bytes) << "the restored engine writes the same chunk";

    for (int id = 0; id < 1184; ++id)
        EXPECT_EQ(restored.parameter(id), id == param::kRandomKit ? 0.0 : engine->parameter(id)) << id;
    const Sample* stereo = restored.stripSample(2);
    EXPECT_EQ(stereo->channels, 2);
    EXPECT_EQ(stereo->rate, 48000);
    EXPECT_EQ(stereo->frames, 3000);
    EXPECT_TRUE(stereo->mipMapsReady);
    // The stored start of 0.1 applied to the new 3000-frame sample gives frame 300. The loop end
    // of 0.9 gives frame 2700.
    EXPECT_EQ(stereo->start.load(), 300) << "the stored start point moved the new sample";
    EXPECT_EQ(stereo->loopEnd.load(), 2700);
    EXPECT_EQ(stereo->path, stereoPath);
    EXPECT_FALSE(stereo->fileMissing.load());
    EXPECT_EQ(restored.stripSamplePath(2), stereoPath);
    EXPECT_EQ(restored.stripFolder(2), home.dataHome() + "/Stereo");
    // The folder holds only wide.wav, so the rebuilt file list has that one entry.
    EXPECT_EQ(restored.stripFileList(2), std::vector<std::string>{stereoPath});
    EXPECT_EQ(restored.stripSample(7)->frames, 0);
    EXPECT_EQ(restored.presetName(), "Round Trip");
    EXPECT_EQ(restored.stripName(0), "Kick");
    // Strip 2 was never renamed, so it keeps the default name, its number counted from 1.
    EXPECT_EQ(restored.stripName(2), "3");
    EXPECT_EQ(restored.stripColor(3), "#ff8000ff");
    EXPECT_EQ(restored.leftColor(), "#203040ff");
    EXPECT_EQ(restored.stripRandom(5), 0);
    EXPECT_EQ(restored.stripRandom(4), 1);
    EXPECT_EQ(restored.noteTableEntry(60), 3);
    EXPECT_EQ(restored.noteTableEntry(36), -1);
    // The restore is recorded in the history, and the held kit press is not restored.
    EXPECT_EQ(restored.historySize(), 1) << "the restored kit is a history record";
    EXPECT_EQ(restored.parameter(param::kRandomKit), 0.0);
    // The samples the restore replaced wait in the retired list.
    EXPECT_GE(restored.retiredSampleCount(), 16u) << "the old samples are retired, not freed";

    // The restored strip plays its stereo audio.
    restored.applyParameter(param::kResampleMode + 2, 0.0);
    restored.applyParameter(param::kStart + 2, 0.0);
    // Under the restored table note 38 still plays strip 2 (38 − 36); only notes 36 and 60 were
    // moved.
    restored.noteOn(38, 127, 0, 0);
    float left[256], right[256];
    float* outs[2] = {left, right};
    // With two outputs, channel 1 of the sample reaches the right output.
    restored.setOutputChannels(2);
    restored.renderBlock(outs, 256, 0);
    double leftSum = 0.0, rightSum = 0.0;
    for (int k = 0; k < 256; ++k) {
        leftSum += left[k];
        rightSum += right[k];
    }
    // The bounds are loose because volume and pan scale the raw ramps. Only the sign of each side
    // is really tested.
    EXPECT_GT(leftSum, 1.0) << "channel 0 holds the positive ramp";
    EXPECT_LT(rightSum, -0.5) << "channel 1 holds the negative ramp";
}

TEST_F(StateChunk, Version6KeepsTheNoteTableAndLaterVersionsMayCarryMore) {
    changeEverything(*engine);
    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());

    SkinthunderSynth target;
    // Note 70 is mapped in the target only. A chunk that carries a table must erase this mapping,
    // and one without a table must keep it.
    target.assignNote(70, 9);
    int32_t tableBefore[128];
    target.copyNoteTable(tableBefore);

    ChunkModel old = *m;
    old.version = 6;
    old.hasTable = false;
    // A version 6 chunk ends after the left colour, so both later blocks are left out, as the
    // engine would see such a chunk.
    old.hasPatterns = false;
    std::vector<uint8_t> bytes = serialize(old);
    target.flags.noteTableRestored = false;
    ASSERT_TRUE(target.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    int32_t tableAfter[128];
    target.copyNoteTable(tableAfter);
    // Without a table in the chunk, the target's table, note 70 included, stays as it was and no
    // table restore is reported.
    EXPECT_TRUE(std::equal(tableBefore, tableBefore + 128, tableAfter));
    EXPECT_FALSE(target.flags.noteTableRestored.load());
    EXPECT_EQ(target.presetName(), "Round Trip");
    EXPECT_EQ(target.stripName(1), "Snr");
    EXPECT_EQ(target.parameter(param::kVolume + 1), 0.3);
    EXPECT_EQ(target.stripSample(2)->channels, 2);

    // Version 9 with bytes after the step patterns: the table is read, the rest ignored.
    ChunkModel newer = *m;
    newer.version = 9;
    newer.table[100] = 4;
    // Seven bytes after the patterns stand for fields a newer version might add. The engine must
    // skip them and still take the table.
    newer.trailer = {1, 2, 3, 4, 5, 6, 7};
    bytes = serialize(newer);
    ASSERT_TRUE(target.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(target.noteTableEntry(100), 4);
    // The whole table is replaced by the chunk's, where note 70 plays no strip.
    EXPECT_EQ(target.noteTableEntry(70), -1);
    EXPECT_TRUE(target.flags.noteTableRestored.load());
}

TEST_F(StateChunk, ShorterParameterListAppliesOnlyTheIdsItHolds) {
    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    // Only ids 0 to 899 are stored, with values cycling through 0, 0.1, …, 0.9.
    m->params.resize(900);
    for (int id = 0; id < 900; ++id)
        m->params[id] = (id % 10) / 10.0;
    // Ids 900 and up are set to 0.77 beforehand. A chunk with fewer ids must leave them alone.
    for (int id = 900; id < 1184; ++id)
        engine->applyParameter(id, 0.77);
    const std::vector<uint8_t> bytes = serialize(*m);
    ASSERT_TRUE(engine->setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    for (int id = 0; id < 900; ++id)
        ASSERT_EQ(engine->parameter(id), (id % 10) / 10.0) << id;
    for (int id = 900; id < 1184; ++id)
        ASSERT_EQ(engine->parameter(id), 0.77) << id;

    // A chunk with a parameter count of 0 is still accepted, and every parameter keeps its value.
    m->params.clear();  // no parameters at all is still a state
    const std::vector<uint8_t> none = serialize(*m);
    EXPECT_TRUE(engine->setStateChunk(none.data(), static_cast<int32_t>(none.size())));
    EXPECT_EQ(engine->parameter(1000), 0.77);
}

TEST_F(StateChunk, RestoringTheSameChunkTwiceResetsPointsThatDidNotMove) {
    // A 1000-frame sample with start 0.25 and loop start 0.5, which gives frames 250 and 500 on
    // the first restore.
    loadStrip(4, 1000, [](int i) { return i * 0.001f; });
    set(param::kStart + 4, 0.25);
    set(param::kLoopStart + 4, 0.5);
    const std::vector<uint8_t> bytes = engine->getStateChunk();

    SkinthunderSynth target;
    ASSERT_TRUE(target.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(target.stripSample(4)->start.load(), 250);
    EXPECT_EQ(target.stripSample(4)->loopStart.load(), 500);
    ASSERT_TRUE(target.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    // The second restore brings a new sample whose points begin at their defaults. The parameter
    // values match what the target already holds, so they are not applied again and start and loop
    // start stay 0.
    EXPECT_EQ(target.stripSample(4)->start.load(), 0) << "an unchanged parameter is not applied again";
    EXPECT_EQ(target.stripSample(4)->loopStart.load(), 0);
    // The end stays at the last frame, 999 of a 1000-frame sample.
    EXPECT_EQ(target.stripSample(4)->end.load(), 999);
    EXPECT_EQ(target.parameter(param::kStart + 4), 0.25);
    // Each accepted restore adds one history record.
    EXPECT_EQ(target.historySize(), 2);
}

TEST_F(StateChunk, EmptyTextsChangeNothingAndNamesAreCut) {
    engine->setStripName("Keep", 6);
    engine->storeStripColor(6, "#010203ff");
    engine->storeLeftColor("#aabbccff");
    engine->setPresetName("Kept");
    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    // Empty texts in the chunk mean "keep what the engine has", so the target's own preset name,
    // strip 6 name and colours must survive.
    m->preset.clear();
    m->names[6].clear();
    m->colors[6].clear();
    m->left.clear();
    // Strip names keep at most five characters, so "Longname" arrives as "Longn".
    m->names[7] = "Longname";
    SkinthunderSynth target;
    target.setStripName("Other", 6);
    target.storeStripColor(6, "#999999ff");
    target.storeLeftColor("#111111ff");
    target.setPresetName("Target");
    const std::vector<uint8_t> bytes = serialize(*m);
    ASSERT_TRUE(target.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(target.presetName(), "Target");
    EXPECT_EQ(target.stripName(6), "Other");
    EXPECT_EQ(target.stripColor(6), "#999999ff");
    EXPECT_EQ(target.leftColor(), "#111111ff");
    EXPECT_EQ(target.stripName(7), "Longn");
}

// ---- refusals ------------------------------------------------------------------------------

TEST_F(StateChunk, InvalidChunksAreRefusedWithoutAnyChange) {
    changeEverything(*engine);
    const auto good = parse(engine->getStateChunk());
    ASSERT_TRUE(good.has_value());

    // A label and a function that builds the bytes when the case is run.
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> bytes;
    };
    // Copies the parsed good chunk, changes one field and serializes it. The inner lambda holds
    // `good` by reference, which is fine because the cases run only while this test lives.
    const auto with = [&](const std::function<void(ChunkModel&)>& change) {
        return [&, change] {
            ChunkModel m = *good;
            change(m);
            return serialize(m);
        };
    };
    // Drops the given number of bytes from the end of the good chunk. For example, kPatternBytes +
    // 512 removes the patterns and the whole 128 × 4-byte note table.
    const auto cut = [&](size_t dropped) {
        return [&, dropped] {
            std::vector<uint8_t> b = serialize(*good);
            b.resize(b.size() - dropped);
            return b;
        };
    };
    const Case cases[] = {
        {"empty", [] { return std::vector<uint8_t>(); }},
        {"version 5", with([](ChunkModel& m) { m.version = 5; })},
        {"negative version", with([](ChunkModel& m) { m.version = -7; })},
        {"1185 parameters", with([](ChunkModel& m) { m.params.push_back(0.5); })},
        {"a NaN parameter", with([](ChunkModel& m) { m.params[param::kVolume + 1] = std::nan(""); })},
        {"an infinite parameter",
         with([](ChunkModel& m) { m.params[param::kPhaserDepth + 15] = std::numeric_limits<double>::infinity(); })},
        {"a negative infinite parameter",
         with([](ChunkModel& m) { m.params[0] = -std::numeric_limits<double>::infinity(); })},
        {"3 channels", with([](ChunkModel& m) { m.audio[2].channels = 3; })},
        {"0 channels", with([](ChunkModel& m) { m.audio[0].channels = 0; })},
        {"negative frames", with([](ChunkModel& m) { m.audio[15].frames = -1; })},
        {"frames beyond the chunk", with([](ChunkModel& m) { m.audio[0].frames = 0x7FFFFFF0; })},
        {"frames more than the chunk holds", with([](ChunkModel& m) { m.audio[1].frames = 10000000; })},
        {"text length beyond the chunk",
         [&] {
             std::vector<uint8_t> b = serialize(*good);
             // Counting back from the end: the 2112 pattern bytes, the 512 table bytes and the
             // colour's own bytes, then 4 more. For "#203040ff" that is size − 2112 − 512 − 9 − 4.
             const size_t field = b.size() - kPatternBytes - 512 - good->left.size() - 4;  // the left colour's length
             // A length of 65536 points far beyond the roughly 2.6 KB that follow the field.
             const int32_t huge = 0x10000;
             std::memcpy(&b[field], &huge, 4);
             return b;
         }},
        {"negative text length",
         [&] {
             std::vector<uint8_t> b = serialize(*good);
             const size_t field = b.size() - kPatternBytes - 512 - good->left.size() - 4;
             const int32_t negative = -9;
             std::memcpy(&b[field], &negative, 4);
             return b;
         }},
        {"no note table", cut(kPatternBytes + 512)},
        {"last table entry short", cut(kPatternBytes + 1)},
        {"no step patterns", cut(kPatternBytes)},
        {"last step short", cut(1)},
        {"129 steps", with([](ChunkModel& m) { m.patterns[3].stepCount = 129; })},
        {"negative step count", with([](ChunkModel& m) { m.patterns[15].stepCount = -1; })},
        {"header only",
         [] {
             // A version and a full parameter count with nothing after them: the first parameter
             // read already runs off the end.
             Bytes b;
             b.put<int64_t>(7);
             b.put<int64_t>(1184);
             return b.out;
         }},
        {"parameter count negative",
         [] {
             Bytes b;
             b.put<int64_t>(7);
             // A negative count must be refused before it is used as a loop bound.
             b.put<int64_t>(-1);
             return b.out;
         }},
    };

    SkinthunderSynth target;
    target.prepare(44100.0, 256);
    // A renamed strip makes the target's chunk differ from a fresh engine's, so any field a
    // refused chunk changed would show in `before`.
    target.setStripName("Tgt", 2);
    const std::vector<uint8_t> before = target.getStateChunk();
    // The pointer is kept to show that a refused chunk does not swap strip 2's sample object.
    const Sample* sample2 = target.stripSample(2);
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = c.bytes();
        target.flags.paramsRestored = false;
        target.flags.displayDirty = false;
        target.flags.noteTableRestored = false;
        EXPECT_FALSE(target.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size()))) << c.what;
        EXPECT_EQ(target.getStateChunk(), before) << c.what;
        EXPECT_EQ(target.stripSample(2), sample2) << c.what;
        EXPECT_FALSE(target.flags.paramsRestored.load()) << c.what;
        EXPECT_FALSE(target.flags.displayDirty.load()) << c.what;
        EXPECT_FALSE(target.flags.noteTableRestored.load()) << c.what;
        // A refused chunk adds no history record.
        EXPECT_EQ(target.historySize(), 0) << c.what;
    }
    // A null buffer, a zero size and a negative size are refused before any byte is read.
    EXPECT_FALSE(target.setStateChunk(nullptr, 100));
    const std::vector<uint8_t> valid = serialize(*good);
    EXPECT_FALSE(target.setStateChunk(valid.data(), 0));
    EXPECT_FALSE(target.setStateChunk(valid.data(), -5));
    EXPECT_EQ(target.getStateChunk(), before);
    // No sample was ever replaced, so nothing waits in the retired list.
    EXPECT_EQ(target.retiredSampleCount(), 0u);
}

// The documented limits of a state: a strip's audio and each text. Just over either, the
// chunk is refused; at the text limit it is taken.
TEST_F(StateChunk, AudioOrTextsBeyondTheLimitsAreRefused) {
    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    const std::vector<uint8_t> before = engine->getStateChunk();

    ChunkModel longText = *m;
    // 1 << 17 is 131072 characters. One more than that makes the whole chunk invalid.
    longText.colors[4] = std::string((1 << 17) + 1, 'c');
    std::vector<uint8_t> bytes = serialize(longText);
    EXPECT_FALSE(engine->setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(engine->getStateChunk(), before);

    ChunkModel bigAudio = *m;
    bigAudio.audio[3].channels = 2;
    // Two channels of this many frames are about 64 MiB of floats.
    bigAudio.audio[3].frames = (1 << 23) + 1;  // 2^24 + 2 values
    bigAudio.audio[3].data.assign(2 * static_cast<size_t>(bigAudio.audio[3].frames), 0.125f);
    bytes = serialize(bigAudio);
    // The large model and buffer are released once used, so the test does not hold several copies
    // of 64 MiB at a time.
    bigAudio = ChunkModel{};
    EXPECT_FALSE(engine->setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    bytes.clear();
    bytes.shrink_to_fit();
    EXPECT_EQ(engine->getStateChunk(), before);

    ChunkModel atLimit = *m;
    // Exactly 131072 characters is within the limit, and the chunk is taken.
    atLimit.colors[4] = std::string(1 << 17, 'c');
    bytes = serialize(atLimit);
    ASSERT_TRUE(engine->setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(engine->stripColor(4).size(), size_t{1} << 17);

    // The engine never takes a colour it could not write back into a restorable state.
    engine->storeStripColor(4, std::string((1 << 17) + 1, 'd'));
    engine->storeLeftColor(std::string((1 << 17) + 1, 'd'));
    EXPECT_EQ(engine->stripColor(4).size(), size_t{1} << 17);
    // The overlong left colour is not taken either, so the chunk's left colour stays.
    EXPECT_EQ(engine->leftColor(), m->left);
    engine->setPresetName(std::string((1 << 17) + 9, 'p'));
    // An overlong preset name is cut to the limit instead of refused.
    EXPECT_EQ(engine->presetName().size(), size_t{1} << 17);
    const std::vector<uint8_t> own = engine->getStateChunk();
    // Everything the engine holds is within the limits, so its own chunk restores.
    EXPECT_TRUE(engine->setStateChunk(own.data(), static_cast<int32_t>(own.size())));
}

// ---- stored paths --------------------------------------------------------------------------

TEST_F(StateChunk, PathsOfAnotherMachineAreRescuedUnderTheSettingsFolder) {
    const std::string settings = home.settingsFolder();
    fs::create_directories(settings + "/Samples/Kicks");
    // Two real files in a Samples/Kicks folder under the settings folder, to be found by the
    // rescue.
    ASSERT_TRUE(writeMonoWav(settings + "/Samples/Kicks/k1.wav", 44100, 50, [](int) { return 0.1f; }));
    ASSERT_TRUE(writeMonoWav(settings + "/Samples/Kicks/k2.wav", 44100, 50, [](int) { return 0.1f; }));
    // A file that exists at its stored path, which must be kept as stored.
    const std::string here = writeWav("local.wav", 50, [](int) { return 0.2f; });

    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    // A path with backslashes from another system. The part from "Samples" on, Kicks\k1.wav,
    // exists under this settings folder, so it is rescued there.
    m->paths[0] = "C:\\Users\\Someone\\AppData\\Local\\Marrowfeld\\Skinthunder\\Samples\\Kicks\\k1.wav";
    m->paths[1] = "/home/other/.local/share/Marrowfeld/Skinthunder/Samples/Kicks/k2.wav";
    // Nothing under the settings folder matches, so the stored path is kept and the strip is
    // marked missing.
    m->paths[2] = "/home/other/Samples/Kicks/gone.wav";  // nowhere
    m->paths[3] = here;                                   // exists where it says
    m->paths[4] = "/elsewhere/Samples/../../etc/passwd";  // never leaves the settings folder
    m->paths[5] = "/elsewhere/samples/Kicks/k1.wav";      // the match is case-sensitive
    m->folders[0] = "D:\\old\\Samples\\Kicks";
    m->folders[1] = "/nowhere/Samples/Snares";            // missing: the strip keeps its folder
    // A folder whose stored path climbs out with "..", which the strip does not take.
    m->folders[2] = "/old/Samples/Kicks/../..";
    const std::vector<uint8_t> bytes = serialize(*m);
    ASSERT_TRUE(engine->setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));

    struct Expected {
        int strip;
        std::string path;
        bool missing;
    };
    const Expected expected[] = {
        {0, settings + "/Samples/Kicks/k1.wav", false},
        {1, settings + "/Samples/Kicks/k2.wav", false},
        {2, m->paths[2], true},
        {3, here, false},
        {4, m->paths[4], true},
        {5, m->paths[5], true},
    };
    // Copies the engine's state into the display record, so the missing flags can be read there as
    // well.
    engine->fillDisplayRecord();
    const DisplayRecord& record = engine->displayRecord();
    for (const Expected& e : expected) {
        EXPECT_EQ(engine->stripSamplePath(e.strip), e.path) << e.strip;
        EXPECT_EQ(engine->stripSample(e.strip)->path, e.path) << e.strip;
        EXPECT_EQ(engine->stripSample(e.strip)->fileMissing.load(), e.missing) << e.strip;
        EXPECT_EQ(record.fileMissing[e.strip], e.missing ? 1 : 0) << e.strip;
    }
    // Strip 6 stores no path, and an empty path is not marked missing in the record.
    EXPECT_EQ(record.fileMissing[6], 0);
    EXPECT_EQ(engine->stripFolder(0), settings + "/Samples/Kicks");
    // The rescued folder's listing holds both k1.wav and k2.wav.
    EXPECT_EQ(engine->stripFileList(0).size(), 2u) << "the rescued folder is listed";
    EXPECT_EQ(engine->stripFolder(1), "");
    EXPECT_EQ(engine->stripFolder(2), "");

    // Folders are rescued the same way as files, but only a folder matches a folder and only a
    // file matches a file.
    const SkinthunderSynth::ResolvedPath folder = engine->resolveFolderPath("/x/Samples/Kicks");
    EXPECT_EQ(folder.path, settings + "/Samples/Kicks");
    EXPECT_FALSE(folder.missing);
    EXPECT_TRUE(engine->resolveFolderPath("/x/Samples/Kicks/k1.wav").missing) << "a file is not a folder";
    EXPECT_TRUE(engine->resolveSamplePath("/x/Samples/Kicks").missing) << "a folder is not a file";
    EXPECT_TRUE(engine->resolveSamplePath("").missing);
}

TEST_F(StateChunk, ChunkPathsAreOnlyResolvedNeverLoaded) {
    // The chunk's audio is what plays, even when the stored path names another file.
    const std::string other = writeWav("other.wav", 10, [](int) { return 0.9f; });
    loadStrip(1, 200, [](int) { return 0.1f; });
    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    m->paths[1] = other;
    const std::vector<uint8_t> bytes = serialize(*m);
    ASSERT_TRUE(engine->setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    // The strip still has 200 frames of 0.1, so the audio came from the chunk and the file was not
    // read.
    EXPECT_EQ(engine->stripSample(1)->frames, 200);
    EXPECT_EQ(engine->stripSample(1)->channel(0)[5], 0.1f);
    // The stored path is still recorded, here as the other file's path.
    EXPECT_EQ(engine->stripSamplePath(1), other);
}

// ---- while audio runs ----------------------------------------------------------------------

// The voice that plays a note, or null.
const Voice* voiceOf(const SkinthunderSynth& engine, int note) {
    // Scans all voices and returns the first active one playing the note.
    for (int v = 0; v < SkinthunderSynth::kVoiceCount; ++v)
        if (engine.voice(v).isActive() && engine.voice(v).currentNote() == note)
            return &engine.voice(v);
    return nullptr;
}

// Tune acts on the voices, which belong to the audio thread. With the tune range at its
// top (12 semitones each way) a tune of 1 plays an octave up, 0.25 half an octave down.
TEST_F(StateChunk, WhileAudioRunsValuesAreStoredAtOnceAndTheVoicesFollowAtTheNextBlock) {
    loadStrip(3, 40000, [](int i) { return 0.001f * (i % 50); });
    // With processing on, a restore stores the values at once but hands them to the voices only at
    // the next rendered block.
    engine->setProcessing(true);
    engine->noteOn(39, 100, 0, 0);
    render();
    const Voice* voice = voiceOf(*engine, 39);
    ASSERT_NE(voice, nullptr);
    // Before any tune change the voice moves one source frame per output frame.
    ASSERT_EQ(voice->currentStep(), 1.0);

    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    m->params[param::kVolume + 3] = 0.25;
    // A tune of 1 is an octave up, so after the next block the voice should step 2.0 frames per
    // output frame.
    m->params[param::kTune] = 1.0;
    m->names[3] = "Late";
    const std::vector<uint8_t> octaveUp = serialize(*m);
    engine->flags.paramsRestored = false;
    ASSERT_TRUE(engine->setStateChunk(octaveUp.data(), static_cast<int32_t>(octaveUp.size())));
    EXPECT_EQ(engine->stripName(3), "Late");
    EXPECT_EQ(engine->parameter(param::kVolume + 3), 0.25) << "stored at once";
    EXPECT_EQ(engine->parameter(param::kTune), 1.0);
    const auto written = parse(engine->getStateChunk());
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->params[param::kVolume + 3], 0.25) << "the next state written holds it";
    EXPECT_EQ(written->params[param::kTune], 1.0);
    EXPECT_TRUE(engine->flags.paramsRestored.load());
    // The restore has stored the values, but the voice keeps its old step until a block is
    // rendered.
    EXPECT_EQ(voice->currentStep(), 1.0) << "the voices are the audio thread's";
    render();
    EXPECT_DOUBLE_EQ(voice->currentStep(), 2.0);

    // Two states before one block: the newer wins, also over a value the audio thread
    // has not acted on yet, and a state that returns to what was acted on changes nothing.
    struct Step {
        std::vector<double> tunes;
        double expected;
    };
    // First, 0.0 then 0.25 before a block: 0.25 wins, half an octave down, a step of 2^-0.5 ≈
    // 0.707. Second, 1.0 then 0.25: 0.25 is what was last acted on, so nothing changes. Third,
    // 0.75 then 1.0: an octave up, a step of 2.0.
    const Step steps[] = {
        {{0.0, 0.25}, std::pow(2.0, -0.5)},
        {{1.0, 0.25}, std::pow(2.0, -0.5)},
        {{0.75, 1.0}, 2.0},
    };
    for (const Step& step : steps) {
        for (double tune : step.tunes) {
            m->params[param::kTune] = tune;
            const std::vector<uint8_t> bytes = serialize(*m);
            ASSERT_TRUE(engine->setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
            EXPECT_EQ(engine->parameter(param::kTune), tune);
        }
        render();
        // The voice follows only the last state stored before the block.
        EXPECT_DOUBLE_EQ(voice->currentStep(), step.expected) << step.tunes.back();
    }
}

// A state restored while audio runs and then left waiting when audio stops (a deactivated
// component renders no block) never overwrites a newer state restored after it.
TEST_F(StateChunk, AStateLeftWaitingWhenAudioStopsNeverOverwritesANewerOne) {
    loadStrip(3, 40000, [](int i) { return 0.001f * (i % 50); });
    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    m->params[param::kVolume + 3] = 0.25;
    m->params[param::kTune] = 0.0;
    // Two states for the same strip: the older one halves... no, sets volume 0.25 and tune 0, the
    // newer one sets volume 0.75 and tune 1.
    const std::vector<uint8_t> older = serialize(*m);
    m->params[param::kVolume + 3] = 0.75;
    m->params[param::kTune] = 1.0;
    const std::vector<uint8_t> newer = serialize(*m);

    engine->setProcessing(true);
    ASSERT_TRUE(engine->setStateChunk(older.data(), static_cast<int32_t>(older.size())));
    // The older state is left waiting because no block was rendered before processing stopped.
    engine->setProcessing(false);
    ASSERT_TRUE(engine->setStateChunk(newer.data(), static_cast<int32_t>(newer.size())));
    // The newer state is stored while stopped, and then the engine is prepared again before any
    // block is rendered.
    engine->prepare(44100.0, 256);
    engine->setProcessing(true);
    engine->noteOn(39, 100, 0, 0);
    render();
    EXPECT_EQ(engine->parameter(param::kVolume + 3), 0.75);
    EXPECT_EQ(engine->parameter(param::kTune), 1.0);
    const Voice* voice = voiceOf(*engine, 39);
    ASSERT_NE(voice, nullptr);
    // A step of 2.0 is the newer state's tune of 1. The older state's tune never reached the
    // voice.
    EXPECT_DOUBLE_EQ(voice->currentStep(), 2.0) << "the older state's tune never reached the voices";

    // The same with activation in between, no block at all.
    engine->setProcessing(true);
    ASSERT_TRUE(engine->setStateChunk(older.data(), static_cast<int32_t>(older.size())));
    engine->setProcessing(false);
    // The same order as above, but this time the engine is prepared again between stopping and the
    // newer restore, with no block at all.
    engine->prepare(48000.0, 256);
    ASSERT_TRUE(engine->setStateChunk(newer.data(), static_cast<int32_t>(newer.size())));
    engine->setProcessing(true);
    render();
    EXPECT_EQ(engine->parameter(param::kVolume + 3), 0.75);
}

// Values in a state are normalised: outside 0..1 they are taken at the nearest end (a value
// that is not a number makes the chunk invalid, refused above), and a note table entry
// outside -1..15 names no strip.
TEST_F(StateChunk, ValuesOutsideTheirRangeAreTakenAtTheNearestEndOrAsNoStrip) {
    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    // Out-of-range values are taken at the nearer end of 0..1: 3.5e38 and DBL_MAX become 1, while
    // -2 and the smallest negative denormal become 0. The in-range 0.3 passes unchanged.
    m->params[param::kVolume + 1] = 3.5e38;
    m->params[param::kPan + 1] = -2.0;
    m->params[param::kMasterVolume] = std::numeric_limits<double>::max();
    m->params[param::kDelayFeedback + 4] = -std::numeric_limits<double>::denorm_min();
    m->params[param::kPitch + 1] = 0.3;
    // 16, -2 and INT32_MIN name no strip and become -1; 15 is the last valid strip and stays.
    m->table[40] = 16;  // note table entries that name no strip play nothing
    m->table[41] = -2;
    m->table[42] = std::numeric_limits<int32_t>::min();
    m->table[43] = 15;
    const std::vector<uint8_t> bytes = serialize(*m);
    ASSERT_TRUE(engine->setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    for (int note : {40, 41, 42})
        EXPECT_EQ(engine->noteTableEntry(note), -1) << note;
    EXPECT_EQ(engine->noteTableEntry(43), 15);
    EXPECT_EQ(engine->parameter(param::kVolume + 1), 1.0);
    EXPECT_EQ(engine->parameter(param::kPan + 1), 0.0);
    EXPECT_EQ(engine->parameter(param::kMasterVolume), 1.0);
    EXPECT_EQ(engine->parameter(param::kDelayFeedback + 4), 0.0);
    EXPECT_EQ(engine->parameter(param::kPitch + 1), 0.3);

    // A loud strip renders numbers, not infinities.
    engine->noteOn(37, 127, 0, 0);
    for (int b = 0; b < 4; ++b) {
        // Four blocks, with every sample on both sides checked to be finite.
        const Block block = render();
        for (int k = 0; k < 256; ++k)
            ASSERT_TRUE(std::isfinite(block.left[k]) && std::isfinite(block.right[k])) << b << " " << k;
    }
}

// ---- step patterns -------------------------------------------------------------------------

// The steps that are on, in order.
std::vector<int> stepsOn(const StepPattern& p) {
    std::vector<int> on;
    // All 128 bytes are scanned whatever the step count, so this also shows steps stored past the
    // count.
    for (int j = 0; j < 128; ++j)
        if (p.steps[j] != 0)
            on.push_back(j);
    return on;
}

// A host transport that plays from `fromBeat` at 120 BPM: 22050 frames a beat at 44100 Hz, a
// step j of n at j * 4 / n beats into each bar of four.
class PlayingHost {
public:
    // Starts playing at 120 BPM from the given beat, with a valid tempo and position, as a host
    // would report them.
    explicit PlayingHost(double fromBeat = 0.0) {
        host.playing = true;
        host.tempoValid = true;
        host.tempo = 120.0;
        host.projectTimeMusicValid = true;
        host.projectTimeMusic = fromBeat;
    }

    // Blocks of 256 frames as the processor plays them (transport, sequencers, render); the
    // frames of the note-ons heard, counted from the host's first block, by note.
    void play(SkinthunderSynth& e, int blocks) {
        std::vector<float> left(256), right(256);
        float* outputs[2] = {left.data(), right.data()};
        for (int b = 0; b < blocks; ++b) {
            // The block order here is transport, then sequencers, then render, then note events.
            e.setTransport(host);
            e.followTransport(256);
            e.beginBlock();
            e.setOutputChannels(2);
            e.renderBlock(outputs, 256, 0);
            e.endBlock(256);
            NoteEvent events[64];
            const int n = e.takeNoteEvents(events);
            for (int k = 0; k < n; ++k)
                if (events[k].kind == kNoteOnEvent)
                    noteOns[events[k].note].push_back(frame + events[k].offset);
            frame += 256;
            // The host's position moves on by a block's worth of beats: 256 frames is 256 / 22050
            // beats at 120 BPM and 44100 Hz.
            host.projectTimeMusic += 256.0 / 22050.0;
        }
    }

    TransportState host;
    int64_t frame = 0;
    // The checks use operator[], which adds an empty list for a note never heard. size() therefore
    // counts every note looked up as well as every note heard, while count() adds nothing.
    std::map<int, std::vector<int64_t>> noteOns;
};

// The frames of a pattern's steps over `bars` bars from the host's first frame, from `from` on.
std::vector<int64_t> gridFrames(int stepCount, std::initializer_list<int> on, int bars, int64_t from = 0) {
    std::vector<int64_t> frames;
    for (int bar = 0; bar < bars; ++bar)
        for (int step : on) {
            // For example, step 19 of 32 falls at 19 × 4 / 32 = 2.375 beats, or 52368.75 frames.
            // ceil puts its note at frame 52369, the first whole frame at or after it.
            const double frame = bar * 88200.0 + step * 4.0 / stepCount * 22050.0;
            // Steps before `from` are dropped. With from = 25600, strip 0 loses beats 0 and 1
            // (frames 0 and 22050) of the first bar.
            if (frame >= static_cast<double>(from))
                frames.push_back(std::llround(std::ceil(frame)));
        }
    return frames;
}

void expectOnGrid(const std::vector<int64_t>& heard, const std::vector<int64_t>& grid, const std::string& what) {
    // The counts must match exactly, so a missing or extra note fails here, before the frames are
    // compared within one frame.
    ASSERT_EQ(heard.size(), grid.size()) << what;
    for (size_t k = 0; k < grid.size(); ++k)
        EXPECT_NEAR(static_cast<double>(heard[k]), static_cast<double>(grid[k]), 1.0) << what << " note " << k;
}

// The strips' patterns go into the chunk after the note table, each as its step count and 128
// step bytes, and come out of it in a fresh engine, which plays them when the transport runs.
// Restored while the transport already plays, they play from the next block on: the rest of
// the bar, then every bar.
TEST_F(StateChunk, StepPatternsRoundTripAndPlayAtOnce) {
    const struct {
        int strip;
        // A strip and its note, for strip 36 + k, under the default table, with a step count and
        // steps on.
        int note;  // the default note table: strip k is note 36 + k
        int stepCount;
        std::initializer_list<int> on;
    } painted[] = {
        {0, 36, 16, {0, 4, 8, 12}},
        {1, 37, 32, {2, 19}},
        {6, 42, 7, {0, 6}},
        {15, 51, 128, {1, 127}},
    };
    for (const auto& p : painted)
        ASSERT_TRUE(engine->setStepPattern(stepPatternOf(p.strip, p.stepCount, p.on))) << p.strip;
    // Steps 3 and 100 lie past the count of 3, so the pattern is stored with only steps 0 and 2
    // on.
    StepPattern beyondItsCount = stepPatternOf(9, 3, {0, 2, 3, 100});  // steps past the count are off
    ASSERT_TRUE(engine->setStepPattern(beyondItsCount));
    const std::vector<uint8_t> bytes = engine->getStateChunk();

    const auto m = parse(bytes);
    ASSERT_TRUE(m.has_value());
    ASSERT_EQ(m->version, 8);
    for (int s = 0; s < 16; ++s) {
        SCOPED_TRACE(s);
        // Strips left unpainted keep the default of 16 steps with none on.
        int stepCount = 16;
        std::vector<int> on;
        for (const auto& p : painted)
            if (p.strip == s) {
                stepCount = p.stepCount;
                on = p.on;
            }
        if (s == 9) {
            stepCount = 3;
            on = {0, 2};
        }
        EXPECT_EQ(m->patterns[s].stepCount, stepCount);
        std::vector<int> stored;
        for (int j = 0; j < 128; ++j) {
            // A step is stored as 1 or 0.
            ASSERT_LE(m->patterns[s].steps[j], 1) << "a step is stored as 1 or 0";
            if (m->patterns[s].steps[j])
                stored.push_back(j);
        }
        EXPECT_EQ(stored, on);
    }

    // Restored into a fresh engine before the transport starts.
    SkinthunderSynth fresh;
    fresh.prepare(44100.0, 256);
    // The flag is down before the restore, so its rise afterwards comes from the chunk.
    ASSERT_FALSE(fresh.flags.stepPatternsRestored.load());
    ASSERT_TRUE(fresh.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_TRUE(fresh.flags.stepPatternsRestored.load());
    for (int s = 0; s < 16; ++s) {
        const StepPattern want = engine->stepPattern(s);
        const StepPattern got = fresh.stepPattern(s);
        EXPECT_EQ(got.strip, s);
        EXPECT_EQ(got.stepCount, want.stepCount) << s;
        EXPECT_EQ(stepsOn(got), stepsOn(want)) << s;
    }
    EXPECT_EQ(fresh.getStateChunk(), bytes) << "the restored engine writes the same chunk";
    PlayingHost fromTheTop;
    // 689 blocks cover frames 0 to 176383, just short of the third bar's first step at 176400. The
    // two-bar grids hold every note heard, the last being strip 15's step 127 at about frame
    // 175711.
    fromTheTop.play(fresh, 689);  // two bars, up to the block of the third bar's first step
    for (const auto& p : painted)
        expectOnGrid(fromTheTop.noteOns[p.note], gridFrames(p.stepCount, p.on, 2), "strip " + std::to_string(p.strip));
    // Strip 9 plays note 45 on its stored steps 0 and 2 of 3.
    expectOnGrid(fromTheTop.noteOns[45], gridFrames(3, {0, 2}, 2), "strip 9");
    // Four painted strips plus strip 9 make five notes. Any other strip that played would add to
    // the map.
    EXPECT_EQ(fromTheTop.noteOns.size(), 5u) << "no other strip plays";

    // Restored into an engine whose transport already plays (with no steps so far): the
    // sequencers take the patterns at the next block.
    SkinthunderSynth running;
    running.prepare(44100.0, 256);
    // The engine processes and the transport runs for 100 blocks (25600 frames) with empty
    // patterns, so nothing plays before the restore.
    running.setProcessing(true);
    PlayingHost midBar;
    midBar.play(running, 100);  // 25600 frames: past beat 1
    ASSERT_TRUE(midBar.noteOns.empty());
    ASSERT_TRUE(running.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    // 100 + 589 = 689 blocks, the same span as above. Only grid points from frame 25600 on may be
    // heard.
    midBar.play(running, 589);  // to the end of the second bar
    for (const auto& p : painted)
        expectOnGrid(midBar.noteOns[p.note], gridFrames(p.stepCount, p.on, 2, 25600),
                     "strip " + std::to_string(p.strip) + " mid-bar");
}

// Which chunks carry patterns: from version 8 on (a newer version's bytes after them are
// ignored). An older chunk is taken whole and leaves every strip's pattern as it was, playing,
// and raises no report of restored patterns.
TEST_F(StateChunk, OnlyChunksFromVersion8OnBringPatterns) {
    // The saved chunk has strip 2 with 16 steps and step 4 on. Strip 3's saved pattern is the
    // default empty one.
    ASSERT_TRUE(engine->setStepPattern(stepPatternOf(2, 16, {4})));
    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    m->names[2] = "Saved";

    const struct {
        const char* what;
        int64_t version;
        bool hasTable;
        bool hasPatterns;
        std::vector<uint8_t> trailer;
        bool takesPatterns;
    } cases[] = {
        {"version 6", 6, false, false, {}, false},
        {"version 7", 7, true, false, {}, false},
        {"version 8", 8, true, true, {}, true},
        {"version 9 with more after the patterns", 9, true, true, {9, 9, 9, 9, 9}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SkinthunderSynth target;
        target.prepare(44100.0, 256);
        // The target starts from other patterns, so a chunk that brings patterns and one that does
        // not can be told apart.
        ASSERT_TRUE(target.setStepPattern(stepPatternOf(2, 8, {0, 4})));  // beats 0 and 2
        ASSERT_TRUE(target.setStepPattern(stepPatternOf(3, 16, {12})));
        ChunkModel chunk = *m;
        chunk.version = c.version;
        chunk.hasTable = c.hasTable;
        chunk.hasPatterns = c.hasPatterns;
        chunk.trailer = c.trailer;
        const std::vector<uint8_t> bytes = serialize(chunk);
        // Every version here is accepted whole, as shown by the strip name.
        ASSERT_TRUE(target.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
        EXPECT_EQ(target.stripName(2), "Saved") << "the chunk was taken";
        EXPECT_EQ(target.flags.stepPatternsRestored.load(), c.takesPatterns);

        const StepPattern two = target.stepPattern(2);
        const StepPattern three = target.stepPattern(3);
        PlayingHost host;
        // 344 blocks are 88064 frames, one bar up to the block of the next bar's first step at
        // 88200.
        host.play(target, 344);  // one bar, up to the block of the next bar's first step
        if (c.takesPatterns) {
            EXPECT_EQ(two.stepCount, 16);
            EXPECT_EQ(stepsOn(two), std::vector<int>{4});
            EXPECT_EQ(three.stepCount, 16);
            EXPECT_TRUE(stepsOn(three).empty());
            expectOnGrid(host.noteOns[38], gridFrames(16, {4}, 1), "strip 2");
            // The chunk's empty pattern replaced the target's step 12, so note 39 is never heard.
            EXPECT_EQ(host.noteOns.count(39), 0u) << "strip 3 has the saved empty pattern";
        } else {
            EXPECT_EQ(two.stepCount, 8);
            EXPECT_EQ(stepsOn(two), (std::vector<int>{0, 4}));
            EXPECT_EQ(stepsOn(three), std::vector<int>{12});
            // The target's own patterns stay and play on their grid.
            expectOnGrid(host.noteOns[38], gridFrames(8, {0, 4}, 1), "strip 2");
            expectOnGrid(host.noteOns[39], gridFrames(16, {12}, 1), "strip 3");
        }
    }
}

// A pattern is played by the lowest note of its strip in the restored note table. A strip
// that no note plays in that table keeps the pattern it had; the others take theirs.
TEST_F(StateChunk, APatternForAStripNoRestoredNotePlaysIsNotTaken) {
    auto m = parse(engine->getStateChunk());
    ASSERT_TRUE(m.has_value());
    m->table[40] = -1;  // strip 4 loses its only note
    m->table[60] = 3;   // strip 3 keeps 39, its lowest
    m->table[30] = 5;   // strip 5's lowest note is now 30
    for (int s : {3, 4, 5}) {
        m->patterns[s].stepCount = 16;
        std::fill(std::begin(m->patterns[s].steps), std::end(m->patterns[s].steps), 0);
        m->patterns[s].steps[8] = 1;  // beat 2
    }
    const std::vector<uint8_t> bytes = serialize(*m);

    SkinthunderSynth target;
    target.prepare(44100.0, 256);
    // Patterns the target holds before the restore. Strip 4's survives because the restored table
    // gives strip 4 no note.
    ASSERT_TRUE(target.setStepPattern(stepPatternOf(4, 4, {1})));
    ASSERT_TRUE(target.setStepPattern(stepPatternOf(3, 4, {3})));
    ASSERT_TRUE(target.setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    EXPECT_EQ(target.noteTableEntry(40), -1);
    // One strip that is not taken still leaves the restore reported for the rest.
    EXPECT_TRUE(target.flags.stepPatternsRestored.load()) << "the others were restored";

    const StepPattern kept = target.stepPattern(4);
    EXPECT_EQ(kept.stepCount, 4);
    EXPECT_EQ(stepsOn(kept), std::vector<int>{1});
    for (int s : {3, 5}) {
        EXPECT_EQ(target.stepPattern(s).stepCount, 16) << s;
        EXPECT_EQ(stepsOn(target.stepPattern(s)), std::vector<int>{8}) << s;
    }
    PlayingHost host;
    host.play(target, 344);
    expectOnGrid(host.noteOns[39], gridFrames(16, {8}, 1), "strip 3");
    // Strip 5's pattern plays on note 30, its lowest note in the restored table, not on its old
    // note 41.
    expectOnGrid(host.noteOns[30], gridFrames(16, {8}, 1), "strip 5 by its new lowest note");
    // Notes 41 and 60 are not the lowest of their strips, so they play nothing.
    EXPECT_EQ(host.noteOns.count(41), 0u);
    EXPECT_EQ(host.noteOns.count(60), 0u);
}

// ---- preset files --------------------------------------------------------------------------

class StartupPreset : public ::testing::Test {
protected:
    ScopedDataHome home;

    // A chunk from a throwaway engine whose preset name and strip 5 volume identify it after
    // loading.
    std::vector<uint8_t> chunkWithName(const std::string& name, double volume) {
        SkinthunderSynth source;
        source.setPresetName(name);
        source.applyParameter(param::kVolume + 5, volume);
        return source.getStateChunk();
    }

    std::string defaultFolder() {
        // The folder where construction looks for the start-up preset files, created if it does
        // not exist.
        const std::string folder = home.settingsFolder() + "/Presets/Default";
        fs::create_directories(folder);
        return folder;
    }
};

TEST_F(StartupPreset, FactoryPresetIsLoadedWhenNoUserPresetExists) {
    // A preset file with the state entry first and the controller entry second.
    const std::string file = presetFile({{"Comp", chunkWithName("Factory", 0.4)}, {"Cont", controllerState()}});
    ASSERT_TRUE(writeBytes(defaultFolder() + "/factorypreset.vstpreset", file));
    SkinthunderSynth engine;
    // The constructor alone loaded the factory preset's state.
    EXPECT_EQ(engine.presetName(), "Factory");
    EXPECT_EQ(engine.parameter(param::kVolume + 5), 0.4);
    EXPECT_TRUE(engine.flags.paramsRestored.load());
    // The start-up load adds one history record.
    EXPECT_EQ(engine.historySize(), 1) << "the start-up record";
}

TEST_F(StartupPreset, UserPresetWinsOverTheFactoryPreset) {
    const std::string folder = defaultFolder();
    ASSERT_TRUE(writeBytes(folder + "/factorypreset.vstpreset",
                           presetFile({{"Comp", chunkWithName("Factory", 0.4)}, {"Cont", controllerState()}})));
    // The controller block may come first; the list order does not matter.
    ASSERT_TRUE(writeBytes(folder + "/userpreset.vstpreset",
                           presetFile({{"Cont", controllerState()}, {"Comp", chunkWithName("Mine", 0.6)}})));
    SkinthunderSynth engine;
    // With both files present, the user preset's state is the one loaded.
    EXPECT_EQ(engine.presetName(), "Mine");
    EXPECT_EQ(engine.parameter(param::kVolume + 5), 0.6);
    EXPECT_TRUE(engine.flags.paramsRestored.load());
}

TEST_F(StartupPreset, WithoutAPresetFolderTheDefaultsStay) {
    SkinthunderSynth engine;
    EXPECT_EQ(engine.presetName(), "Default");
    EXPECT_FALSE(engine.flags.paramsRestored.load());
    // With no preset loaded at start-up, no history record is made.
    EXPECT_EQ(engine.historySize(), 0);
    // An empty Default folder changes nothing either.
    defaultFolder();
    SkinthunderSynth second;
    EXPECT_EQ(second.presetName(), "Default");
    EXPECT_FALSE(second.flags.paramsRestored.load());
}

// Whatever sits at the preset paths, construction never waits on it: a pipe or a folder
// in the user preset's place leaves the factory preset to load, and a pipe in the factory
// preset's place is no preset at all.
TEST_F(StartupPreset, PipesAndFoldersAtThePresetPathsNeverHoldConstruction) {
    // The folder must exist so that the pipe and the files can be created inside it.
    const std::string folder = defaultFolder();
    {
        PipeTrap user(folder + "/userpreset.vstpreset");
        ASSERT_TRUE(user.ok());
        ASSERT_TRUE(
            writeBytes(folder + "/factorypreset.vstpreset", presetFile({{"Comp", chunkWithName("Factory", 0.4)}})));
        SkinthunderSynth engine;
        EXPECT_EQ(engine.presetName(), "Factory");
        // Restoring directly from the pipe's path also fails and returns false.
        EXPECT_FALSE(engine.restorePresetFile(user.path()));
        EXPECT_FALSE(user.releasedAReader());
    }
    // A folder at the user preset's path is skipped like the pipe, and the factory preset still
    // loads.
    ASSERT_TRUE(fs::create_directory(folder + "/userpreset.vstpreset"));
    {
        SkinthunderSynth engine;
        EXPECT_EQ(engine.presetName(), "Factory");
    }
    // The factory file is replaced by a pipe, so there is no preset to load and the defaults stay.
    ASSERT_TRUE(fs::remove(folder + "/factorypreset.vstpreset"));
    PipeTrap factory(folder + "/factorypreset.vstpreset");
    ASSERT_TRUE(factory.ok());
    SkinthunderSynth engine;
    EXPECT_EQ(engine.presetName(), "Default");
    EXPECT_FALSE(engine.flags.paramsRestored.load());
    EXPECT_FALSE(factory.releasedAReader());
}

// A start-up preset larger than any valid state (every chunk fits an int32 size) is
// skipped before it is read, although its header and chunk list are sound.
TEST_F(StartupPreset, APresetFileLargerThanAnyStateIsSkipped) {
    // The path of the factory preset, which construction reads.
    const std::string path = defaultFolder() + "/factorypreset.vstpreset";
    ASSERT_TRUE(writeBytes(path, presetFile({{"Comp", chunkWithName("Huge", 0.4)}})));
    {
        SkinthunderSynth engine;
        ASSERT_EQ(engine.presetName(), "Huge") << "sound as it stands";
    }
    // A sparse tail: 2 GiB that take no room on the disk.
    ASSERT_EQ(::truncate(path.c_str(), (off_t{1} << 31) + 1), 0);
    SkinthunderSynth engine;
    EXPECT_EQ(engine.presetName(), "Default");
    EXPECT_FALSE(engine.flags.paramsRestored.load());
    // The same size check refuses a direct restore.
    EXPECT_FALSE(engine.restorePresetFile(path));
}

TEST_F(StartupPreset, RestorePresetFileRefusesDamagedFiles) {
    const std::string good = presetFile({{"Comp", chunkWithName("Good", 0.3)}, {"Cont", controllerState()}});
    // The list offset sits at byte 40 of the header.
    const size_t listOffset = static_cast<size_t>(peek<int64_t>(good, 40));
    // An entry holds the id at +0, the block offset at +4 and the block size at +12, and the next
    // entry follows 20 bytes on.
    const size_t firstEntry = listOffset + 8;   // "Comp"
    const size_t secondEntry = firstEntry + 20;  // "Cont"
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    };
    const Case cases[] = {
        {"wrong magic", [](std::string& f) { f[0] = 'X'; }},
        {"wrong class id", [](std::string& f) { f[8 + 31] = '5'; }},
        {"class id in lower case", [](std::string& f) {
             // The class id must match letter for letter, so a lower-cased copy is refused.
             for (size_t i = 8; i < 40; ++i)
                 f[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
         }},
        {"list offset past the end", [](std::string& f) { poke<int64_t>(f, 40, static_cast<int64_t>(f.size())); }},
        {"list offset negative", [](std::string& f) { poke<int64_t>(f, 40, -8); }},
        {"list offset huge", [](std::string& f) { poke<int64_t>(f, 40, INT64_MAX); }},
        {"absurd entry count", [&](std::string& f) { poke<int32_t>(f, listOffset + 4, 0x7FFFFFFF); }},
        {"entry count beyond the list", [&](std::string& f) { poke<int32_t>(f, listOffset + 4, 3); }},
        {"negative entry count", [&](std::string& f) { poke<int32_t>(f, listOffset + 4, -1); }},
        {"chunk offset past the end", [&](std::string& f) {
             // The entry's block would start past the end of the file.
             poke<int64_t>(f, firstEntry + 4, static_cast<int64_t>(f.size()) + 10);
         }},
        {"chunk size past the end", [&](std::string& f) {
             poke<int64_t>(f, firstEntry + 12, static_cast<int64_t>(f.size()));
         }},
        {"chunk size negative", [&](std::string& f) { poke<int64_t>(f, firstEntry + 12, -1); }},
        {"chunk offset negative", [&](std::string& f) { poke<int64_t>(f, firstEntry + 4, -48); }},
        {"size overflows with the offset", [&](std::string& f) { poke<int64_t>(f, firstEntry + 12, INT64_MAX); }},
        {"damaged controller entry", [&](std::string& f) { poke<int64_t>(f, secondEntry + 12, INT64_MAX - 4); }},
        {"truncated state chunk", [&](std::string& f) {
             // 100 bytes short, the state chunk loses its tail and is refused by the chunk reader
             // itself.
             poke<int64_t>(f, firstEntry + 12, peek<int64_t>(f, firstEntry + 12) - 100);
         }},
        {"no state chunk", [&](std::string& f) { std::memcpy(&f[firstEntry], "Comq", 4); }},
        {"no entries", [&](std::string& f) { poke<int32_t>(f, listOffset + 4, 0); }},
        {"more entries than a preset names", [&](std::string& f) {
             // 63 more zero-filled entries of 20 bytes give room for the 65 the count claims.
             f.resize(f.size() + 63 * 20);  // room for 65 entries (the new ones empty)
             poke<int32_t>(f, listOffset + 4, 65);
         }},
        {"two states sharing bytes", [&](std::string& f) {
             // A second "Comp" entry pointing at offset 48, where the first block starts, so two
             // state entries share bytes.
             std::memcpy(&f[secondEntry], "Comp", 4);
             poke<int64_t>(f, secondEntry + 4, 48);
         }},
        {"shorter than its header", [](std::string& f) { f.resize(30); }},
        {"cut inside the list", [&](std::string& f) { f.resize(secondEntry + 10); }},
    };

    // Each damaged copy overwrites the same file before it is restored.
    const std::string path = home.dataHome() + "/damaged.vstpreset";
    SkinthunderSynth engine;
    engine.setPresetName("Before");
    const std::vector<uint8_t> before = engine.getStateChunk();
    for (const Case& c : cases) {
        std::string file = good;
        c.damage(file);
        ASSERT_TRUE(writeBytes(path, file));
        // The flag is cleared before each try, so a case that raised it would fail here.
        engine.flags.paramsRestored = false;
        EXPECT_FALSE(engine.restorePresetFile(path)) << c.what;
        EXPECT_FALSE(engine.flags.paramsRestored.load()) << c.what;
        // A refused file must leave the whole state, every byte of the chunk, as before.
        EXPECT_EQ(engine.getStateChunk(), before) << c.what;
    }
    EXPECT_FALSE(engine.restorePresetFile(home.dataHome() + "/missing.vstpreset"));
    // Both a missing file and a folder are refused without a change.
    EXPECT_FALSE(engine.restorePresetFile(home.dataHome()));
    EXPECT_EQ(engine.getStateChunk(), before);

    ASSERT_TRUE(writeBytes(path, good));
    // The undamaged file restores after all the refusals, so nothing left over from them blocks a
    // good file.
    EXPECT_TRUE(engine.restorePresetFile(path));
    EXPECT_TRUE(engine.flags.paramsRestored.load());
    EXPECT_EQ(engine.presetName(), "Good") << "the name comes from the chunk, not the file";
}

}  // namespace
}  // namespace skinthunder::test
