// Damaged state chunks: every truncation and thousands of byte changes of a real chunk.
// A chunk the engine refuses must leave it exactly as it was; none may crash it.

#include <sndfile.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <random>

#include "tests/engine/EngineFixture.h"

namespace skinthunder::test {
namespace {

#if defined(SKINTHUNDER_SANITIZER_BUILD)
constexpr size_t kLengthStride = 7;  // sanitizers run about ten times slower
constexpr int kFlipRounds = 1500;
#else
constexpr size_t kLengthStride = 1;
constexpr int kFlipRounds = 4000;
#endif

// What a refused chunk must not change, beyond the chunk the engine writes.
struct Snapshot {
    std::vector<uint8_t> chunk;
    std::array<const Sample*, 16> samples{};
    size_t retired = 0;
    int32_t history = 0;
    std::vector<std::string> list2;

    static Snapshot of(SkinthunderSynth& engine) {
        Snapshot s;
        s.chunk = engine.getStateChunk();
        for (int k = 0; k < 16; ++k)
            s.samples[k] = engine.stripSample(k);
        s.retired = engine.retiredSampleCount();
        s.history = engine.historySize();
        s.list2 = engine.stripFileList(2);
        return s;
    }
};

class StateChunkFuzz : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // A stereo file with its folder on strip 2, texts and table changed, and the
        // built-in sounds of most strips removed so that every length can be tried.
        const std::string folder = home.dataHome() + "/Fuzz";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(writeSoundFile(folder + "/stereo.wav", 2, 44100, 1500, SF_FORMAT_WAV,
                                   [](int i, int c) { return (c ? -1.0f : 1.0f) * 0.001f * (i % 300); }));
        ASSERT_TRUE(engine->loadSampleIntoStrip(folder + "/stereo.wav", 2, true));
        for (int s = 3; s < 15; ++s)
            ASSERT_TRUE(engine->removeSample(s));
        engine->setPresetName("Fuzzed preset");
        engine->setStripName("Stere", 2);
        engine->setStripName("Kk", 0);
        engine->storeStripColor(2, "#12345678");
        engine->storeLeftColor("#abcdef01");
        engine->setStripRandom(4, 0);
        engine->assignNote(64, 2);
        set(param::kVolume + 2, 0.4);
        set(param::kStart + 2, 0.2);
        engine->collectRetiredSamples();
        original = engine->getStateChunk();
        // The engine holds exactly this state from here on.
        ASSERT_TRUE(engine->setStateChunk(original.data(), static_cast<int32_t>(original.size())));
        engine->collectRetiredSamples();
        clearFlags();
    }

    void clearFlags() {
        engine->flags.paramsRestored = false;
        engine->flags.noteTableRestored = false;
        engine->flags.displayDirty = false;
    }

    // Feeds bytes; a refusal must change nothing. Returns the result.
    bool feed(const std::vector<uint8_t>& bytes, const Snapshot& before, const std::string& what) {
        const bool accepted = engine->setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size()));
        if (accepted)
            return true;
        EXPECT_FALSE(engine->flags.paramsRestored.load()) << what;
        EXPECT_FALSE(engine->flags.noteTableRestored.load()) << what;
        EXPECT_FALSE(engine->flags.displayDirty.load()) << what;
        EXPECT_EQ(engine->retiredSampleCount(), before.retired) << what;
        EXPECT_EQ(engine->historySize(), before.history) << what;
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(engine->stripSample(k), before.samples[k]) << what << " strip " << k;
        EXPECT_EQ(engine->stripFileList(2), before.list2) << what;
        const std::vector<uint8_t> after = engine->getStateChunk();
        EXPECT_TRUE(after == before.chunk) << what;
        return false;
    }

    std::vector<uint8_t> original;
};

TEST_F(StateChunkFuzz, EveryTruncationIsRefusedWithoutAChange) {
    const Snapshot before = Snapshot::of(*engine);
    ASSERT_EQ(before.chunk, original);
    ASSERT_GT(original.size(), 20000u);
    size_t tried = 0;
    for (size_t length = 0; length < original.size(); length += (length < 64 ? 1 : kLengthStride)) {
        const std::vector<uint8_t> cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_FALSE(feed(cut, before, "length " + std::to_string(length))) << length;
        if (::testing::Test::HasFailure())
            FAIL() << "first failing length " << length;
        ++tried;
    }
    // The last field is the note table: every length short of the whole chunk misses some.
    for (size_t length = original.size() - 600; length < original.size(); ++length) {
        const std::vector<uint8_t> cut(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_FALSE(feed(cut, before, "length " + std::to_string(length)));
    }
    EXPECT_GT(tried, original.size() / kLengthStride - 1);
    // The whole chunk, and the chunk with bytes after it, are accepted.
    EXPECT_TRUE(engine->setStateChunk(original.data(), static_cast<int32_t>(original.size())));
    std::vector<uint8_t> longer = original;
    longer.insert(longer.end(), 33, 0xEE);
    EXPECT_TRUE(engine->setStateChunk(longer.data(), static_cast<int32_t>(longer.size())));
    EXPECT_EQ(engine->getStateChunk(), original);
}

TEST_F(StateChunkFuzz, TruncationsOfAFullKitChunkAreRefused) {
    // A fresh engine's chunk: sixteen strip blocks of audio.
    SkinthunderSynth fresh;
    const std::vector<uint8_t> full = fresh.getStateChunk();
    const Snapshot before = Snapshot::of(*engine);
    ASSERT_GT(full.size(), 600000u);
    const size_t stride = 97 * kLengthStride;
    for (size_t length = 0; length < full.size(); length += (length < 20000 ? kLengthStride : stride)) {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_FALSE(feed(cut, before, "length " + std::to_string(length))) << length;
        if (::testing::Test::HasFailure())
            FAIL() << "first failing length " << length;
    }
}

TEST_F(StateChunkFuzz, RandomByteChangesNeverCrashAndRefusalsChangeNothing) {
    // Where the chunk's structure lies: the header, each strip block's header, and the
    // texts, flags and note table after the audio.
    std::vector<size_t> structure;
    for (size_t i = 0; i < 16; ++i)
        structure.push_back(i);
    size_t at = 16 + 1184 * 8;
    for (int s = 0; s < 16; ++s) {
        int32_t frames = 0;
        std::memcpy(&frames, &original[at], 4);
        int32_t channels = 0;
        const size_t header = frames ? 12 : 4;
        if (frames)
            std::memcpy(&channels, &original[at + 4], 4);
        for (size_t i = 0; i < header; ++i)
            structure.push_back(at + i);
        at += header + 4 * static_cast<size_t>(frames) * static_cast<size_t>(channels);
    }
    for (size_t i = at; i < original.size(); ++i)
        structure.push_back(i);

    std::mt19937 random(20240611u);
    const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    Snapshot before = Snapshot::of(*engine);
    int accepted = 0, refused = 0;
    for (int round = 0; round < kFlipRounds; ++round) {
        std::vector<uint8_t> bytes = original;
        const size_t changes = 1 + pick(3);
        for (size_t c = 0; c < changes; ++c) {
            const size_t position = pick(5) == 0 ? pick(bytes.size()) : structure[pick(structure.size())];
            switch (pick(4)) {
            case 0: bytes[position] ^= static_cast<uint8_t>(1u << pick(8)); break;
            case 1: bytes[position] = 0xFF; break;
            case 2: bytes[position] = 0x80; break;
            default: bytes[position] ^= static_cast<uint8_t>(1 + pick(255)); break;
            }
        }
        if (random() % 8 == 0)
            bytes.resize(pick(bytes.size()));
        clearFlags();
        if (!feed(bytes, before, "round " + std::to_string(round))) {
            ++refused;
            if (::testing::Test::HasFailure())
                FAIL() << "round " << round;
            continue;
        }
        ++accepted;
        // Whatever the accepted chunk held, the engine still plays.
        for (int note = 36; note < 52; note += 3)
            engine->noteOn(note, 100, note % 7, 0);
        render();
        for (int note = 36; note < 52; note += 3)
            engine->noteOff(note, 0, 0, 0);
        render();
        // Back to the original state for the next round.
        ASSERT_TRUE(engine->setStateChunk(original.data(), static_cast<int32_t>(original.size())));
        for (int b = 0; b < 3; ++b)
            render();
        engine->collectRetiredSamples();
        clearFlags();
        before = Snapshot::of(*engine);
        ASSERT_EQ(before.chunk, original) << "round " << round;
    }
    EXPECT_GT(refused, kFlipRounds / 4);
    EXPECT_GT(accepted, 0);
    RecordProperty("accepted", accepted);
    RecordProperty("refused", refused);
}

}  // namespace
}  // namespace skinthunder::test
