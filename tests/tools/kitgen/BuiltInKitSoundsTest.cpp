#include "engine/BuiltInKitSounds.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef KITGEN_PATH
#error "KITGEN_PATH must name the skinthunder-kitgen program"
#endif

namespace skinthunder {
namespace {

struct ExpectedSound {
    KitSoundId id;
    char letter;
    int frames;
};

const ExpectedSound kExpected[] = {
    { KitSoundId::A, 'A', 4096 },  { KitSoundId::B, 'B', 4096 },  { KitSoundId::C, 'C', 4096 },
    { KitSoundId::D, 'D', 4096 },  { KitSoundId::E, 'E', 2048 },  { KitSoundId::F, 'F', 16384 },
    { KitSoundId::G, 'G', 2048 },  { KitSoundId::H, 'H', 2048 },  { KitSoundId::I, 'I', 4096 },
    { KitSoundId::J, 'J', 4096 },  { KitSoundId::K, 'K', 4096 },  { KitSoundId::L, 'L', 54400 },
    { KitSoundId::M, 'M', 55820 },
};

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

int runGenerator(const std::string& arguments)
{
    const std::string command = quoted(KITGEN_PATH) + " " + arguments + " > /dev/null";
    return std::system(command.c_str());
}

std::vector<char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

double rms(const KitSound& s, int from, int count)
{
    double sum = 0.0;
    for (int i = from; i < from + count; ++i)
        sum += static_cast<double>(s.data[i]) * static_cast<double>(s.data[i]);
    return std::sqrt(sum / count);
}

TEST(BuiltInKitSounds, EverySoundHasItsFixedLength)
{
    for (const ExpectedSound& e : kExpected) {
        SCOPED_TRACE(e.letter);
        const KitSound s = builtInKitSound(e.id);
        ASSERT_NE(s.data, nullptr);
        EXPECT_EQ(s.frames, e.frames);
        EXPECT_EQ(builtInKitSoundFrames(e.id), e.frames);
    }
}

TEST(BuiltInKitSounds, IdsOutsideTheKitGiveNoSound)
{
    for (const KitSoundId id : { KitSoundId::Count, static_cast<KitSoundId>(-1), static_cast<KitSoundId>(99) }) {
        const KitSound s = builtInKitSound(id);
        EXPECT_EQ(s.data, nullptr);
        EXPECT_EQ(s.frames, 0);
        EXPECT_EQ(builtInKitSoundFrames(id), 0);
    }
}

// Every value finite and within -1..1, the sound clearly audible, ending exactly at 0
// (so a strip that stops at its end does not click) and without a DC offset.
TEST(BuiltInKitSounds, SoundsAreCleanAudibleAndEndAtZero)
{
    for (const ExpectedSound& e : kExpected) {
        SCOPED_TRACE(e.letter);
        const KitSound s = builtInKitSound(e.id);
        ASSERT_NE(s.data, nullptr);
        double peak = 0.0;
        double sum = 0.0;
        int bad = 0;
        for (int i = 0; i < s.frames; ++i) {
            const float v = s.data[i];
            if (!std::isfinite(v) || v < -1.0f || v > 1.0f)
                ++bad;
            else
                peak = std::fmax(peak, std::fabs(static_cast<double>(v)));
            sum += static_cast<double>(v);
        }
        EXPECT_EQ(bad, 0);
        EXPECT_GT(peak, 0.3);
        EXPECT_LE(peak, 1.0);
        EXPECT_EQ(bitsOf(s.data[s.frames - 1]), bitsOf(0.0f));
        EXPECT_LT(std::fabs(sum / s.frames), 0.01);
    }
}

// The sounds have the character their strips expect: zero crossings per second at the
// rate each sound is designed for tell a kick or tom from a snare, clap or hat. This
// catches swapped or mistuned arrays.
TEST(BuiltInKitSounds, SoundsSitInTheirRegister)
{
    struct Register {
        KitSoundId id;
        double rate;
        double minHz;
        double maxHz;
    };
    const Register registers[] = {
        { KitSoundId::A, 28000.0, 30.0, 150.0 },    // kick
        { KitSoundId::D, 28000.0, 100.0, 300.0 },   // mid tom
        { KitSoundId::I, 18666.0, 120.0, 400.0 },   // high tom
        { KitSoundId::B, 25500.0, 2000.0, 12750.0 }, // snare
        { KitSoundId::G, 28000.0, 1000.0, 6000.0 }, // clap
        { KitSoundId::E, 25500.0, 5000.0, 12750.0 }, // closed hat
        { KitSoundId::F, 28000.0, 5000.0, 14000.0 }, // open hat
        { KitSoundId::K, 28000.0, 4000.0, 14000.0 }, // shaker
    };
    for (const Register& r : registers) {
        SCOPED_TRACE(static_cast<int>(r.id));
        const KitSound s = builtInKitSound(r.id);
        ASSERT_NE(s.data, nullptr);
        int crossings = 0;
        for (int i = 1; i < s.frames; ++i)
            crossings += (s.data[i - 1] < 0.0f) != (s.data[i] < 0.0f) ? 1 : 0;
        const double hz = crossings / 2.0 / (s.frames / r.rate);
        EXPECT_GE(hz, r.minHz);
        EXPECT_LE(hz, r.maxHz);
    }
}

// The loops are one bar of 4 beats: the first 20 ms after the downbeat and after the
// backbeats (beats 2 and 4) are clearly louder than the middle of the same beat, and
// every beat carries sound.
TEST(BuiltInKitSounds, LoopsHitTheBeatGrid)
{
    for (const KitSoundId id : { KitSoundId::L, KitSoundId::M }) {
        SCOPED_TRACE(static_cast<int>(id));
        const KitSound s = builtInKitSound(id);
        ASSERT_NE(s.data, nullptr);
        const double beat = s.frames / 4.0;
        const int window = static_cast<int>(0.020 * 44100.0);
        for (int b = 0; b < 4; ++b) {
            SCOPED_TRACE(b);
            const int start = static_cast<int>(std::lround(b * beat));
            const int middle = static_cast<int>(std::lround(b * beat + beat / 2.0));
            EXPECT_GT(rms(s, start, static_cast<int>(beat) - 1), 0.05);
            if (b != 2) {
                EXPECT_GT(rms(s, start, window), 2.0 * rms(s, middle, window));
            }
        }
    }
}

// Reads the 13 arrays back from a generated source file, in order of appearance.
std::vector<std::vector<float>> parseGeneratedArrays(const std::string& text)
{
    std::vector<std::vector<float>> arrays;
    size_t pos = 0;
    while ((pos = text.find("const float kKitSound", pos)) != std::string::npos) {
        pos = text.find('{', pos);
        const size_t end = text.find("};", pos);
        std::vector<float> values;
        const char* p = text.c_str() + pos + 1;
        const char* stop = text.c_str() + end;
        while (p < stop) {
            char* next = nullptr;
            const float v = std::strtof(p, &next);
            if (next == p)
                break;
            values.push_back(v);
            p = next;
            while (p < stop && (*p == 'f' || *p == ',' || *p == '\n' || *p == ' '))
                ++p;
        }
        arrays.push_back(std::move(values));
        pos = end;
    }
    return arrays;
}

class KitGeneratorTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(KitGeneratorTest, GeneratesIdenticalSourceOnEveryRun)
{
    const std::string first = dir.file("first.cpp");
    const std::string second = dir.file("second.cpp");
    ASSERT_EQ(runGenerator("--output " + quoted(first)), 0);
    ASSERT_EQ(runGenerator("--output " + quoted(second)), 0);
    const std::vector<char> a = readBytes(first);
    const std::vector<char> b = readBytes(second);
    EXPECT_GT(a.size(), 100000u);
    EXPECT_TRUE(a == b);
}

// The arrays in a fresh generator run read back to exactly the values compiled into the
// library: the library is rebuilt whenever the generator changes, never left stale.
TEST_F(KitGeneratorTest, GeneratedSourceMatchesTheCompiledKit)
{
    const std::string path = dir.file("kit.cpp");
    ASSERT_EQ(runGenerator("--output " + quoted(path)), 0);
    const std::vector<char> bytes = readBytes(path);
    const std::vector<std::vector<float>> arrays = parseGeneratedArrays(std::string(bytes.begin(), bytes.end()));
    ASSERT_EQ(arrays.size(), std::size(kExpected));
    for (size_t k = 0; k < arrays.size(); ++k) {
        SCOPED_TRACE(kExpected[k].letter);
        const KitSound s = builtInKitSound(kExpected[k].id);
        ASSERT_EQ(static_cast<int>(arrays[k].size()), s.frames);
        int mismatches = 0;
        for (int i = 0; i < s.frames; ++i)
            mismatches += bitsOf(arrays[k][static_cast<size_t>(i)]) != bitsOf(s.data[i]) ? 1 : 0;
        EXPECT_EQ(mismatches, 0);
    }
}

std::uint32_t le32(const std::vector<char>& b, size_t at)
{
    std::uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

std::uint32_t le16(const std::vector<char>& b, size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8;
}

// The listening files are well-formed mono float WAV files at the strip's rate. Their
// samples come straight from the generator's floats while the library's come through the
// generated decimal text, so equal bits also prove that the text loses no precision.
TEST_F(KitGeneratorTest, WritesListeningFilesAtThePlayingRate)
{
    const std::string wavDir = dir.file("wav");
    ASSERT_EQ(runGenerator("--wav-dir " + quoted(wavDir)), 0);

    struct Case {
        const char* file;
        KitSoundId id;
        std::uint32_t rate;
    };
    const Case cases[] = {
        { "strip08-I-tom-acoustic-18666.wav", KitSoundId::I, 18666 },
        { "strip10-I-tom-acoustic-14000.wav", KitSoundId::I, 14000 },
        { "strip14-M-loop-swung-44100.wav", KitSoundId::M, 44100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<char> b = readBytes(wavDir + "/" + c.file);
        ASSERT_GT(b.size(), 58u);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(le32(b, 4), b.size() - 8);
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(le16(b, 20), 3u);  // IEEE float
        EXPECT_EQ(le16(b, 22), 1u);  // mono
        EXPECT_EQ(le32(b, 24), c.rate);
        EXPECT_EQ(le16(b, 34), 32u);
        ASSERT_EQ(std::string(b.begin() + 50, b.begin() + 54), "data");
        const KitSound s = builtInKitSound(c.id);
        ASSERT_EQ(le32(b, 54), static_cast<std::uint32_t>(s.frames) * 4u);
        ASSERT_EQ(b.size(), 58u + static_cast<size_t>(s.frames) * 4u);
        int mismatches = 0;
        for (int i = 0; i < s.frames; ++i)
            mismatches += le32(b, 58 + static_cast<size_t>(i) * 4) != bitsOf(s.data[i]) ? 1 : 0;
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(KitGeneratorTest, PrintsStatisticsAndRejectsUnknownOptions)
{
    FILE* pipe = popen((quoted(KITGEN_PATH) + " --stats").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[512];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, got);
    EXPECT_EQ(pclose(pipe), 0);
    int rows = 0;
    for (size_t pos = 0; (pos = output.find('\n', pos)) != std::string::npos; ++pos)
        ++rows;
    EXPECT_EQ(rows, 14);  // heading and one row per sound
    EXPECT_NE(output.find("55820"), std::string::npos);

    EXPECT_NE(runGenerator("--bogus 2> /dev/null"), 0);
    EXPECT_NE(runGenerator("2> /dev/null"), 0);
}

}  // namespace
}  // namespace skinthunder
