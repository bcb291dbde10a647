// Display snapshots: the scope rings, the display record, the selected strip's sample
// info and the waveform peak columns.

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/ScopeRing.h"
#include "tests/engine/EngineFixture.h"

namespace skinthunder::test {
namespace {

// ---- scope rings ---------------------------------------------------------------------------

TEST(ScopeRingValues, LowEightBitsOfTheScaledValue) {
    // Each case pairs an input with the int8 that scopeValue must give. The input is scaled by
    // 127, truncated toward zero, and only its low eight bits are kept. So 1.5 gives 190.5, then
    // 190, then 190 − 256 = −66, and 2.1 gives 266, then 10. NaN, the infinities and 1e30 give 0.
    struct Case {
        float x;
        int8_t value;
    };
    const Case cases[] = {
        {0.0f, 0},     {1.0f, 127},   {-1.0f, -127}, {0.5f, 63},   {-0.5f, -63}, {0.999f, 126},
        {1.5f, -66},   {-1.5f, 66},   {2.0f, -2},    {2.1f, 10},   {1e-9f, 0},   {-0.0f, 0},
        {1e30f, 0},    {NAN, 0},      {INFINITY, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScopeRing::scopeValue(c.x), c.value) << c.x;
}

TEST(ScopeRingCapacity, AcceptsOneLessThanItsSizeThenDrops) {
    auto ring = std::make_unique<ScopeRing>();
    std::vector<float> input(20000);
    // Frame i carries i % 201 − 100, plus or minus a half, divided by 127. Scaling by 127 and
    // truncating toward zero lands exactly on i % 201 − 100 (frame 0: −100.5 becomes −100). The
    // half keeps float error from pushing a value across an integer.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (static_cast<float>(static_cast<int>(i % 201) - 100) + (i % 201 < 100 ? -0.5f : 0.5f)) / 127.0f;
    std::vector<int8_t> out(ScopeRing::kSize);

    // Twenty thousand values into an empty ring: it keeps the first 16383 and drops the rest, and
    // one read returns everything it holds.
    ring->push(input.data(), 20000);
    ASSERT_EQ(ring->read(out.data()), 16383);
    for (int i = 0; i < 16383; ++i)
        ASSERT_EQ(out[i], static_cast<int8_t>(i % 201 - 100)) << i;
    EXPECT_EQ(ring->read(out.data()), 0) << "the reader caught up";

    // Across the wrap of both indices the order holds, and a full ring drops the newest.
    ring->push(input.data() + 500, 300);
    // The reader now stands at 16383, so these 16400 consecutive inputs wrap both indices. The
    // ring takes 16383 of them, from input 500 on, and drops the last 17.
    ring->push(input.data() + 800, 16100);
    ASSERT_EQ(ring->read(out.data()), 16383);
    for (int i = 0; i < 16383; ++i)
        ASSERT_EQ(out[i], static_cast<int8_t>((i + 500) % 201 - 100)) << i;

    // Ten unread values; clear discards them, so the next read finds none.
    ring->push(input.data(), 10);
    ring->clear();
    EXPECT_EQ(ring->read(out.data()), 0);
}

class Display : public EngineFixture {
protected:
    // Sizes the buffer for a full ring, then shrinks it to the count readScopeRing returns. Ring
    // −1 is the master mix and 0 to 15 are the strips.
    std::vector<int8_t> readRing(int ring) {
        std::vector<int8_t> out(ScopeRing::kSize);
        out.resize(static_cast<size_t>(engine->readScopeRing(ring, out.data())));
        return out;
    }

    // Selects strip s and loads frames of value(i) into it.
    void selectLoaded(int s, int frames, const std::function<float(int)>& value) {
        loadStrip(s, frames, value);
        set(param::kSelectPad, s / 15.0);
        ASSERT_EQ(engine->selectedStrip(), s);
    }

    // Allocates a zeroed request block once and hands out that same block afterwards. Fields a
    // test sets therefore persist into later requests unless it overwrites them.
    SampleDisplayBlock& request() {
        if (!requestBlock) {
            requestBlock = std::make_unique<SampleDisplayBlock>();
            *requestBlock = SampleDisplayBlock{};
        }
        return *requestBlock;
    }

    std::unique_ptr<SampleDisplayBlock> requestBlock;
};

TEST_F(Display, MasterRingCarriesTheMixAndStopsAtCapacity) {
    // The preview adds a file's values straight into both channels: the master mix is
    // exactly the file, so its scope values can be checked one by one.
    const float pattern[] = {1.0f, -1.0f, 0.5f, 1.5f, -0.25f, 0.0f, 0.9f};
    const std::string path = writeWav("scope.wav", 40000, [&](int i) { return pattern[i % 7]; });
    ASSERT_TRUE(engine->previewFile(path));
    // 70 blocks of 256 give 17920 frames, more than the master ring holds.
    for (int b = 0; b < 70; ++b)  // 17920 frames
        render();
    const std::vector<int8_t> master = readRing(-1);
    ASSERT_EQ(master.size(), 16383u);
    // The pattern through scopeValue: −0.25 scales to −31.75 and truncates to −31, 0.9 gives 114.3
    // and then 114, and 1.5 wraps to −66.
    const int8_t expected[] = {127, -127, 63, -66, -31, 0, 114};
    for (size_t i = 0; i < master.size(); ++i)
        ASSERT_EQ(master[i], expected[i % 7]) << i;
    // The first read drained the ring, so a second read without rendering finds nothing.
    EXPECT_TRUE(readRing(-1).empty());
    render();
    const std::vector<int8_t> next = readRing(-1);
    ASSERT_EQ(next.size(), 256u);
    // 17920 is 2560 × 7, so the block after the drop starts the pattern afresh at 127. Frames
    // 16383 to 17919 never entered the ring.
    EXPECT_EQ(next[0], expected[17920 % 7]) << "values of dropped blocks are gone, not queued";

    // The preview belongs to no strip.
    for (int s = 0; s < 16; ++s)
        for (int8_t v : readRing(s))
            ASSERT_EQ(v, 0) << s;
    // Rings outside −1 to 15 read nothing and return 0, even with a null buffer.
    EXPECT_EQ(engine->readScopeRing(16, nullptr), 0);
    EXPECT_EQ(engine->readScopeRing(-2, nullptr), 0);
}

TEST_F(Display, StripRingsCarryTheirOwnStrip) {
    loadStrip(4, 30000, [](int i) { return i % 2 ? 0.5f : -0.5f; });
    // Note 40 is 36 plus 4: notes from 36 upward trigger strips in order.
    engine->noteOn(40, 127, 0, 0);  // strip 4
    for (int b = 0; b < 4; ++b)
        render();
    const std::vector<int8_t> strip4 = readRing(4);
    // Four blocks, 1024 frames.
    ASSERT_EQ(strip4.size(), 1024u);
    // Once the gate has opened, the strip's scope shows the sample at its level.
    EXPECT_EQ(strip4[1001], 63);
    EXPECT_EQ(strip4[1000], -63);
    const std::vector<int8_t> strip5 = readRing(5);
    // A strip that plays nothing still fills its ring each block, with zeros.
    ASSERT_EQ(strip5.size(), 1024u) << "silent strips send silence";
    for (int8_t v : strip5)
        ASSERT_EQ(v, 0);
}

// ---- display record ------------------------------------------------------------------------

TEST_F(Display, RecordFieldsSitAtTheirByteOffsets) {
    // Both strings are 40 characters, longer than the 32-byte text fields, so they exercise
    // truncation.
    const std::string preset40 = "0123456789abcdefghijABCDEFGHIJ0123456789";
    const std::string left40 = "#left-colour-text-that-is-far-too-long!!";
    engine->setStripName("Kick", 2);
    engine->setStripName("Snare", 15);
    engine->storeStripColor(2, "#ff000080");
    engine->storeStripColor(3, "#this-colour-text-is-long");
    engine->storeLeftColor(left40);
    engine->setPresetName(preset40);
    engine->setStripRandom(1, 0);
    engine->setStripRandom(9, 5);
    engine->flags.noteTableRestored = true;
    engine->fillDisplayRecord();

    const DisplayRecord& record = engine->displayRecord();
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    const auto field = [&](size_t at, size_t size) { return std::string(reinterpret_cast<const char*>(bytes + at), size); };

    // The layout this test reads is as follows. Five zero bytes come first, then the note-table
    // flag at byte 5 and one random byte per strip at bytes 6 to 21. Sixteen 16-byte names start
    // at 22, 256 zero bytes at 278, and sixteen 16-byte colours at 534. Another 256 zero bytes
    // follow at 790. The left colour and the preset name are 32-byte fields at 1046 and 1078, and
    // zero bytes fill 1110 to 1127.
    EXPECT_EQ(field(0, 5), std::string(5, '\0'));
    EXPECT_EQ(bytes[5], 1);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(bytes[6 + s], s == 1 ? 0 : 1) << s;
    EXPECT_EQ(field(22 + 16 * 2, 16), std::string("Kick") + std::string(12, '\0'));
    EXPECT_EQ(field(22 + 16 * 15, 16), std::string("Snare") + std::string(11, '\0'));
    // Strip 0 has no name set and shows "1".
    EXPECT_EQ(field(22, 16), std::string("1") + std::string(15, '\0'));
    EXPECT_EQ(field(278, 256), std::string(256, '\0'));
    EXPECT_EQ(field(534 + 16 * 2, 16), std::string("#ff000080") + std::string(7, '\0'));
    // Text longer than a field keeps 15 characters plus a terminating zero.
    EXPECT_EQ(field(534 + 16 * 3, 16), std::string("#this-colour-te") + '\0');
    // Strip 0 never had a colour stored and shows "#1CACF5FF".
    EXPECT_EQ(field(534, 16), std::string("#1CACF5FF") + std::string(7, '\0'));
    EXPECT_EQ(field(790, 256), std::string(256, '\0'));
    EXPECT_EQ(field(1046, 32), left40.substr(0, 31) + '\0');
    EXPECT_EQ(field(1078, 32), preset40.substr(0, 31) + '\0');
    EXPECT_EQ(field(1110, 16), std::string(16, '\0'));
    EXPECT_EQ(field(1126, 2), std::string(2, '\0'));

    engine->flags.noteTableRestored = false;
    engine->setPresetName("ab");
    engine->fillDisplayRecord();
    EXPECT_EQ(bytes[5], 0);
    // A shorter name overwrites the whole 32-byte field with zero padding.
    EXPECT_EQ(field(1078, 32), std::string("ab") + std::string(30, '\0')) << "old text does not linger";
}

TEST_F(Display, RecordShowsMissingFilesPerStrip) {
    auto bytes = engine->getStateChunk();
    // Point strip 6 at a file that is nowhere: the strip plays the chunk's audio but is
    // marked as missing its file.
    SkinthunderSynth source;
    // A second engine points strip 6 at this file. Its state chunk is taken and the file deleted
    // before the fixture's engine loads that chunk.
    const std::string path = writeWav("vanishing.wav", 100, [](int) { return 0.3f; });
    ASSERT_TRUE(source.loadSampleIntoStrip(path, 6, false));
    bytes = source.getStateChunk();
    std::filesystem::remove(path);
    ASSERT_TRUE(engine->setStateChunk(bytes.data(), static_cast<int32_t>(bytes.size())));
    engine->fillDisplayRecord();
    const DisplayRecord& record = engine->displayRecord();
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(record.fileMissing[s], s == 6 ? 1 : 0) << s;
}

// ---- sample info ---------------------------------------------------------------------------

TEST_F(Display, SampleInfoFollowsTheSelectedStrip) {
    const std::string folder = home.dataHome() + "/info";
    std::filesystem::create_directories(folder);
    // The file has 1000 frames, so normalised start 0.1 is frame 100 and end 0.9 is frame 900.
    // Loop points 0.2 and 0.8 become frames 200 and 800.
    ASSERT_TRUE(writeMonoWav(folder + "/one.wav", 44100, 1000, [](int) { return 0.1f; }));
    ASSERT_TRUE(engine->loadSampleIntoStrip(folder + "/one.wav", 13, true));
    set(param::kSelectPad, 13.0 / 15.0);
    set(param::kStart + 13, 0.1);
    set(param::kEnd + 13, 0.9);
    set(param::kLoopStart + 13, 0.2);
    set(param::kLoopEnd + 13, 0.8);
    set(param::kLoop + 13, 1.0);
    engine->fillSampleInfo();
    // A reference to the engine's block, which each fillSampleInfo refills in place; the checks
    // after later fills read the same object.
    const SampleDisplayBlock& block = engine->sampleDisplayBlock();
    EXPECT_EQ(block.strip, 13);
    EXPECT_EQ(block.frames, 1000);
    EXPECT_EQ(block.hasSample, 1);
    // loopShown needs both the loop and the strip mode switched on.
    EXPECT_EQ(block.loopShown, 0) << "loop on but strip mode off";
    EXPECT_EQ(block.start, 100);
    EXPECT_EQ(block.end, 900);
    EXPECT_EQ(block.loopStart, 200);
    EXPECT_EQ(block.loopEnd, 800);
    EXPECT_EQ(engine->sampleInfo().path, folder + "/one.wav");
    EXPECT_EQ(engine->sampleInfo().folder, folder);
    set(param::kStripMode + 13, 1.0);
    engine->fillSampleInfo();
    EXPECT_EQ(block.loopShown, 1);

    // The encoded record: path, zero, folder, zero.
    const std::string encoded = engine->sampleInfo().encode();
    EXPECT_EQ(encoded, folder + "/one.wav" + '\0' + folder + '\0');
    SampleInfoRecord decoded;
    ASSERT_TRUE(SampleInfoRecord::decode(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size(), decoded));
    EXPECT_EQ(decoded.path, folder + "/one.wav");
    EXPECT_EQ(decoded.folder, folder);
    // decode needs both terminators. This string lacks the one after "folder", "abc" has none, and
    // a null, empty buffer has nothing.
    const std::string unterminated("path\0folder", 11);
    EXPECT_FALSE(SampleInfoRecord::decode(reinterpret_cast<const uint8_t*>(unterminated.data()), 11, decoded));
    EXPECT_FALSE(SampleInfoRecord::decode(reinterpret_cast<const uint8_t*>("abc"), 3, decoded));
    EXPECT_FALSE(SampleInfoRecord::decode(nullptr, 0, decoded));

    // An empty strip selected: no sample to show.
    set(param::kSelectPad, 1.0);
    // Pad value 1.0 selects strip 15, which holds no sample, so the block and the path are
    // cleared.
    engine->fillSampleInfo();
    EXPECT_EQ(block.hasSample, 0);
    EXPECT_EQ(block.frames, 0);
    EXPECT_EQ(engine->sampleInfo().path, "");
}

// ---- peaks ---------------------------------------------------------------------------------

TEST_F(Display, PeaksOfALongSampleSampleEveryFourthFrame) {
    // Column c holds a positive mark at a multiple of 4 near its middle, a negative mark
    // earlier, and a larger spike on an odd frame that a stride of 4 never reads.
    constexpr int kFrames = 441000;
    // Column c covers frames 882c to 882c + 881, and both marks fall on a multiple of 4 in
    // absolute frames. For example, column 1 puts its positive mark at frame 1320 (offset 438) and
    // its negative mark at 1080 (offset 198). Offset 601 is always an odd frame because 882c is
    // even. Its 0.99 would top every expected maximum, which is at most 0.7495.
    const auto value = [](int i) {
        const int c = i / 882;
        const int inColumn = i % 882;
        const int positive = ((c * 882 + 440) / 4) * 4 - c * 882;
        const int negative = ((c * 882 + 200) / 4) * 4 - c * 882;
        if (inColumn == positive)
            return 0.5f + c * 0.0005f;
        if (inColumn == negative)
            return -(0.25f + c * 0.0005f);
        if (inColumn == 601)
            return 0.99f;
        return 0.001f;
    };
    selectLoaded(5, kFrames, value);
    request().strip = 5;
    request().columns = 500;
    // 441000 frames over 500 columns at zoom 1 gives 882 frames per column.
    ASSERT_TRUE(engine->computePeaks(request()));
    const SampleDisplayBlock& block = engine->sampleDisplayBlock();
    EXPECT_EQ(block.strip, 5);
    EXPECT_DOUBLE_EQ(block.step, 882.0);
    EXPECT_DOUBLE_EQ(block.framesPerColumnAtZoom1, 882.0);
    EXPECT_EQ(block.firstFrame, 0);
    // All 500 columns: the last one closes at the sample's end although the scan, four
    // frames at a time, never quite reaches a full step.
    for (int c = 0; c < 500; ++c) {
        ASSERT_FLOAT_EQ(block.maxima[c], 0.5f + c * 0.0005f) << "column " << c;
        ASSERT_FLOAT_EQ(block.minima[c], -(0.25f + c * 0.0005f)) << "column " << c;
    }
    // Columns past the requested 500 stay zero.
    for (int c = 500; c < SampleDisplayBlock::kMaxColumns; ++c)
        ASSERT_EQ(block.maxima[c], 0.0f) << c;
}

TEST_F(Display, PeaksFollowZoomAndPositionOfTheRequestedStrip) {
    selectLoaded(2, 100000, [](int i) { return i / 100000.0f; });
    set(param::kSampleZoom + 2, 0.5);
    set(param::kSamplePos + 2, 0.25);
    request().strip = 2;
    request().columns = 100;
    ASSERT_TRUE(engine->computePeaks(request()));
    const SampleDisplayBlock& block = engine->sampleDisplayBlock();
    // At zoom 1 each of the 100 columns spans 1000 frames. Zoom 0.5 halves that to 500, and
    // position 0.25 starts the scan at frame 25000.
    EXPECT_DOUBLE_EQ(block.step, 500.0);
    EXPECT_DOUBLE_EQ(block.framesPerColumnAtZoom1, 1000.0);
    EXPECT_EQ(block.firstFrame, 25000);
    // A rising ramp: each column's maximum is its last sampled frame (stride 2).
    for (int c = 0; c < 99; ++c) {
        // Column c starts at frame 25000 + 500c, and with a stride of 2 its last read frame is 498
        // further on. The tolerance allows about 2.5 frames of the ramp.
        const float last = (25000 + 500 * c + 498) / 100000.0f;
        ASSERT_NEAR(block.maxima[c], last, 2.5e-5f) << c;
        ASSERT_EQ(block.minima[c], 0.0f) << c;  // no negative value: the minimum stays -0
    }
}

TEST_F(Display, ColumnsNarrowerThanAFrameShowRawValues) {
    selectLoaded(1, 1000, [](int i) { return (i % 50) / 50.0f - 0.5f; });
    const auto raw = [](int i) { return (i % 50) / 50.0f - 0.5f; };
    request().strip = 1;
    request().columns = 2000;
    ASSERT_TRUE(engine->computePeaks(request()));
    const SampleDisplayBlock& block = engine->sampleDisplayBlock();
    // 1000 frames over 2000 columns gives half a frame each, so column i shows frame i / 2
    // unchanged. The minima stay zero even where the value is negative.
    EXPECT_DOUBLE_EQ(block.step, 0.5);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(block.maxima[i], raw(i / 2)) << i;
        ASSERT_EQ(block.minima[i], 0.0f) << i;
    }
    // From the middle on, the columns run past the end at column 1000: refused.
    set(param::kSamplePos + 1, 0.5);
    // Position 0.5 starts at frame 500, and 2000 half-frame columns would run to frame 1500, past
    // the 1000-frame end.
    EXPECT_FALSE(engine->computePeaks(request()));
    set(param::kSamplePos + 1, 0.0);
    request().columns = 1500;
    ASSERT_TRUE(engine->computePeaks(request()));
    // 1500 columns give two thirds of a frame each, so column 1499 reads frame floor(1499 × 1000 /
    // 1500) = 999, the last one.
    EXPECT_EQ(block.maxima[1499], raw(static_cast<int>(1499 * (1000.0 / 1500.0))));
}

TEST_F(Display, ShortScansShrinkTheStepSoTheLastColumnCloses) {
    selectLoaded(3, 1000, [](int i) { return (i + 1) / 1000.0f; });
    request().strip = 3;
    request().columns = 10;
    ASSERT_TRUE(engine->computePeaks(request()));
    const SampleDisplayBlock& block = engine->sampleDisplayBlock();
    // Ten columns over 1000 frames narrow the step from 100 to 999 / 10 = 99.9. Frame k holds (k +
    // 1) / 1000, so column c's maximum comes from a frame between 100c + 97 and 100c + 100.
    EXPECT_NEAR(block.step, 99.9, 1e-9);
    for (int c = 0; c < 10; ++c) {
        EXPECT_GE(block.maxima[c], (100 * c + 98) / 1000.0f) << c;
        EXPECT_LE(block.maxima[c], (100 * c + 101) / 1000.0f) << c;
    }
}

TEST_F(Display, PeaksAtAGivenStepAndFirstFrame) {
    selectLoaded(6, 50000, [](int i) { return i == 1200 ? 0.75f : (i == 1300 ? -0.6f : 0.0f); });
    // A first request sets the fields that the second one keeps.
    request().strip = 6;
    request().columns = 100;
    // This request leaves firstFrame 0 and framesPerColumnAtZoom1 500 (50000 / 100) in the
    // engine's block.
    ASSERT_TRUE(engine->computePeaks(request()));
    const SampleDisplayBlock& block = engine->sampleDisplayBlock();
    // ask is the fixture's request block, separate from the engine's block that the checks read.
    SampleDisplayBlock& ask = request();
    ask.step = 441.0;
    ask.firstFrame = 1000;
    ask.columns = 50;
    ask.strip = 6;
    // computePeaksAt takes the step and the first frame from ask, but leaves the block's
    // firstFrame and framesPerColumnAtZoom1 as computePeaks last set them. Column 0 spans frames
    // 1000 to 1440 and so holds both marks, at 1200 and 1300.
    ASSERT_TRUE(engine->computePeaksAt(ask));
    EXPECT_DOUBLE_EQ(block.step, 441.0);
    EXPECT_EQ(block.firstFrame, 0) << "kept from the previous request";
    EXPECT_DOUBLE_EQ(block.framesPerColumnAtZoom1, 500.0);
    EXPECT_EQ(block.maxima[0], 0.75f);
    EXPECT_EQ(block.minima[0], -0.6f);
    EXPECT_EQ(block.maxima[1], 0.0f);
    EXPECT_EQ(block.maxima[49], 0.0f);

    ask.step = 0.25;  // raw values from frame 1199 on
    ask.firstFrame = 1199;
    ask.columns = 8;
    // Column k shows frame 1199 + floor(k / 4): columns 0 to 3 show frame 1199 (0) and columns 4
    // to 7 show frame 1200 (0.75).
    ASSERT_TRUE(engine->computePeaksAt(ask));
    EXPECT_EQ(block.maxima[0], 0.0f);
    EXPECT_EQ(block.maxima[4], 0.75f);
    EXPECT_EQ(block.maxima[7], 0.75f);
}

TEST_F(Display, PeakRequestsOutsideTheirRangesAreRefused) {
    selectLoaded(2, 5000, [](int i) { return std::sin(i * 0.01f); });
    struct Case {
        const char* what;
        int strip, columns, firstFrame;
        double step;
        bool atOnly;  // the case applies to computePeaksAt only
    };
    const Case cases[] = {
        {"strip -1", -1, 100, 0, 10.0, false},
        {"strip 16", 16, 100, 0, 10.0, false},
        {"0 columns", 2, 0, 0, 10.0, false},
        {"negative columns", 2, -5, 0, 10.0, false},
        {"too many columns", 2, SampleDisplayBlock::kMaxColumns + 1, 0, 10.0, false},
        {"negative first frame", 2, 100, -1, 10.0, true},
        {"first frame past the end", 2, 100, 5000, 10.0, true},
        {"negative step", 2, 100, 0, -1.0, true},
        {"step not a number", 2, 100, 0, NAN, true},
        {"infinite step", 2, 100, 0, INFINITY, true},
    };
    request().strip = 2;
    request().columns = 64;
    ASSERT_TRUE(engine->computePeaks(request()));
    // A heap copy of the block after a good request. Each refused case must leave the engine's
    // block unchanged byte for byte.
    const auto* before = new SampleDisplayBlock(engine->sampleDisplayBlock());
    for (const Case& c : cases) {
        SampleDisplayBlock& ask = request();
        ask.strip = c.strip;
        ask.columns = c.columns;
        ask.firstFrame = c.firstFrame;
        ask.step = c.step;
        if (!c.atOnly) {
            EXPECT_FALSE(engine->computePeaks(ask)) << c.what;
        }
        EXPECT_FALSE(engine->computePeaksAt(ask)) << c.what;
        EXPECT_EQ(std::memcmp(before, &engine->sampleDisplayBlock(), sizeof(SampleDisplayBlock)), 0) << c.what;
    }
    delete before;

    // A selected strip without audio has no peaks.
    request().strip = 15;
    request().columns = 64;
    request().step = 10.0;
    request().firstFrame = 0;
    set(param::kSelectPad, 1.0);
    // Strip 15 is selected and holds no audio, so both calls refuse.
    EXPECT_FALSE(engine->computePeaks(request()));
    EXPECT_FALSE(engine->computePeaksAt(request()));

    // Zoom and position values no control would send (a damaged state) are refused or
    // scanned without overflow, never read outside the sample.
    set(param::kSelectPad, 2.0 / 15.0);
    request().strip = 2;
    for (double position : {1e30, -0.5, 1e10}) {
        set(param::kSamplePos + 2, position);
        // Each of these positions puts the first frame outside the 5000-frame sample.
        EXPECT_FALSE(engine->computePeaks(request())) << position;
    }
    set(param::kSamplePos + 2, 0.0);
    set(param::kSampleZoom + 2, 1e300);
    EXPECT_FALSE(engine->computePeaks(request())) << "an infinite step";
    set(param::kSampleZoom + 2, 1e12);
    // A huge but finite zoom is accepted and scanned.
    EXPECT_TRUE(engine->computePeaks(request()));
    request().step = 1e250;
    // So is a step of 1e250 through computePeaksAt, from frame 0 over 64 columns.
    EXPECT_TRUE(engine->computePeaksAt(request()));
}

}  // namespace
}  // namespace skinthunder::test
