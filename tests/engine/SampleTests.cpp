#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/EngineLimits.h"
#include "engine/Sample.h"
#include "platform/os/ProcessMemory.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/PipeTrap.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"

namespace skinthunder::test {
namespace {

class SampleLoader : public ::testing::Test {
protected:
    TempDir dir;
};

// A 16-bit PCM WAV of `frames` silent frames whose data takes no room on the disk: the
// 44-byte header, then a sparse hole of the data's length.
bool writeSilentPcmWav(const std::string& path, int channels, int64_t frames) {
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    std::string header;
    const auto add32 = [&header](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            header += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const auto add16 = [&header](uint32_t v) {
        header += static_cast<char>(v & 0xff);
        header += static_cast<char>((v >> 8) & 0xff);
    };
    header += "RIFF";
    add32(36 + dataBytes);
    header += "WAVEfmt ";
    add32(16);
    add16(1);  // PCM
    add16(static_cast<uint32_t>(channels));
    add32(44100);
    add32(44100u * 2u * static_cast<uint32_t>(channels));
    add16(2u * static_cast<uint32_t>(channels));
    add16(16);
    header += "data";
    add32(dataBytes);
    return writeBytes(path, header) && ::truncate(path.c_str(), static_cast<off_t>(header.size() + dataBytes)) == 0;
}

constexpr const char* kRefusedLog = "Skinthunder LOG > Sample::load ERROR ALLOCATING BUFFER\n";

#if defined(SKINTHUNDER_SANITIZER_BUILD)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

TEST_F(SampleLoader, MonoFileFillsChannelZeroAndMovesOnlyEndPoints) {
    const std::string path = dir.file("mono.wav");
    ASSERT_TRUE(writeMonoWav(path, 22050, 1000, [](int i) { return i / 1000.0f; }));
    Sample sample(3);
    sample.start = 5;
    sample.loopStart = 7;
    ASSERT_TRUE(sample.load(path, true));
    EXPECT_EQ(sample.channels, 1);
    EXPECT_EQ(sample.frames, 1000);
    EXPECT_EQ(sample.rate, 22050);
    EXPECT_EQ(sample.end.load(), 999);
    EXPECT_EQ(sample.loopEnd.load(), 999);
    EXPECT_EQ(sample.start.load(), 5);
    EXPECT_EQ(sample.loopStart.load(), 7);
    EXPECT_FLOAT_EQ(sample.channel(0)[500], 0.5f);
    EXPECT_EQ(sample.channel(0)[1999], 0.0f) << "the zero tail follows the frames";
    EXPECT_TRUE(sample.mipMapsReady);
    EXPECT_TRUE(sample.mipMap(0).isReady());
    EXPECT_TRUE(sample.path.empty()) << "the caller sets the path";
}

TEST_F(SampleLoader, StereoFileIsDeinterleaved) {
    const std::string path = dir.file("stereo.wav");
    ASSERT_TRUE(writeSoundFile(path, 2, 44100, 64, SF_FORMAT_WAV,
                               [](int i, int c) { return c == 0 ? i * 0.01f : -i * 0.01f; }));
    Sample sample(0);
    ASSERT_TRUE(sample.load(path, false));
    EXPECT_EQ(sample.channels, 2);
    EXPECT_FLOAT_EQ(sample.channel(0)[10], 0.1f);
    EXPECT_FLOAT_EQ(sample.channel(1)[10], -0.1f);
    EXPECT_FALSE(sample.mipMapsReady);
}

TEST_F(SampleLoader, AiffFilesLoadToo) {
    const std::string path = dir.file("tone.aiff");
    ASSERT_TRUE(writeSoundFile(path, 1, 48000, 300, SF_FORMAT_AIFF, [](int, int) { return 0.5f; }));
    Sample sample(0);
    ASSERT_TRUE(sample.load(path, true));
    EXPECT_EQ(sample.frames, 300);
    EXPECT_EQ(sample.rate, 48000);
    EXPECT_NEAR(sample.channel(0)[100], 0.5f, 1e-4f);
}

TEST_F(SampleLoader, RefusesWhatItCannotPlay) {
    ASSERT_TRUE(writeSoundFile(dir.file("quad.wav"), 4, 44100, 100, SF_FORMAT_WAV, [](int, int) { return 0.1f; }));
    ASSERT_TRUE(writeSoundFile(dir.file("empty.wav"), 1, 44100, 0, SF_FORMAT_WAV, [](int, int) { return 0.0f; }));
    ASSERT_TRUE(writeBytes(dir.file("corrupt.wav"), "RIFF\x10\x00\x00\x00WAVEjunkjunkjunk"));
    ASSERT_TRUE(writeBytes(dir.file("text.wav"), "this is not a sound file at all"));
    const std::string cases[] = {"", dir.file("quad.wav"), dir.file("empty.wav"), dir.file("corrupt.wav"),
                                 dir.file("text.wav"), dir.file("missing.wav")};
    for (const std::string& path : cases) {
        Sample sample(0);
        EXPECT_FALSE(sample.load(path, true)) << path;
    }
}

TEST_F(SampleLoader, NonFiniteValuesArriveAsSilence) {
    const std::string path = dir.file("nan.wav");
    ASSERT_TRUE(writeMonoWav(path, 44100, 4, [](int i) {
        const float values[4] = {0.5f, NAN, INFINITY, -0.5f};
        return values[i];
    }));
    Sample sample(0);
    ASSERT_TRUE(sample.load(path, true));
    EXPECT_EQ(sample.channel(0)[0], 0.5f);
    EXPECT_EQ(sample.channel(0)[1], 0.0f);
    EXPECT_EQ(sample.channel(0)[2], 0.0f);
    EXPECT_EQ(sample.channel(0)[3], -0.5f);
    const float raw[2] = {NAN, 0.25f};
    Sample fromMemory(0);
    fromMemory.setData(raw, 2, 0);
    EXPECT_EQ(fromMemory.channel(0)[0], 0.0f);
}

TEST(SampleData, SetDataFillsOnlyExistingChannels) {
    const float data[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    Sample sample(0);
    sample.setData(data, 4, 1);  // a mono sample has no channel 1
    EXPECT_EQ(sample.frames, 0);
    EXPECT_EQ(sample.channel(1), nullptr);
    sample.setData(data, 4, 0);
    EXPECT_EQ(sample.frames, 4);
    EXPECT_EQ(sample.end.load(), 3);
    EXPECT_TRUE(sample.mipMapsReady);
    EXPECT_FLOAT_EQ(sample.channel(0)[3], 0.4f);
    EXPECT_EQ(sample.channel(0)[7], 0.0f);
}

}  // namespace
}  // namespace skinthunder::test

namespace skinthunder::test {
namespace {

// What a loaded sample costs: its frames (the decoded floats), mip-map levels of half, a
// quarter, ... of the frames (under 1x more) and a fixed amount for the decoder. The zero
// tail behind the frames is reserved but never written, so it takes no memory. Resident
// memory is read from the process before and after the load; the heap allocations made
// while loading count too, freed or not, so a whole-file scratch copy would show. Mono and
// stereo, with and without mip-maps.
TEST_F(SampleLoader, MemoryStaysWithinTwiceTheDecodedFloatsAndTheTailTakesNone) {
    constexpr int kFrames = 300000;
    for (const int channels : {1, 2}) {
        const std::string path = dir.file("long" + std::to_string(channels) + ".wav");
        ASSERT_TRUE(writeSoundFile(path, channels, 44100, kFrames, SF_FORMAT_WAV,
                                   [](int i, int c) { return std::sin(0.01f * static_cast<float>(i + 7 * c)); }));
        const size_t decoded = sizeof(float) * static_cast<size_t>(kFrames) * static_cast<size_t>(channels);
        for (const bool mipMaps : {false, true}) {
            Sample sample(0);
            const size_t before = os::residentBytes();
            AllocationCounter counter;
            ASSERT_TRUE(sample.load(path, mipMaps));
            const size_t heap = counter.bytes();
            const size_t resident = os::residentBytes() - before;
            const std::string what = std::to_string(channels) + " channels, mip-maps " + (mipMaps ? "on" : "off");
            // A sanitizer's shadow memory grows with what the process holds.
            if (!kSanitizerBuild) {
                EXPECT_LE(resident, 2 * decoded + (1u << 20)) << what;
                EXPECT_GE(resident, decoded) << what << ": the frames are resident";
            }
            if (AllocationCounter::isAvailable()) {
                EXPECT_LE(heap, decoded + (1u << 20)) << what << ": the mip-map levels and the decoder";
            }
            // The tail: from the first whole page after the frames to the end of the buffer.
            for (int c = 0; c < channels; ++c) {
                const size_t page = os::pageBytes();
                const auto framesEnd = reinterpret_cast<uintptr_t>(sample.channel(c) + kFrames);
                const auto tail = reinterpret_cast<const float*>((framesEnd + page - 1) / page * page);
                const size_t tailBytes = static_cast<size_t>(sample.channel(c) + 2 * kFrames - tail) * sizeof(float);
                EXPECT_EQ(os::residentBytesOf(tail, tailBytes), 0u) << what << ", channel " << c;
                EXPECT_EQ(sample.channel(c)[2 * kFrames - 1], 0.0f) << "the tail reads as zeros";
                EXPECT_EQ(sample.channel(c)[kFrames], 0.0f);
            }
        }
    }
}

// A sound larger than a sample may hold is refused before any buffer is made for it, with
// the loader's allocation message: a file past the size limit whatever it holds, and
// files small enough whose sound (here silent and sparse) decodes to one value more than
// the limit. The largest sound that may be held still loads.
TEST_F(SampleLoader, SoundsLargerThanASampleMayHoldAreRefusedBeforeTheyAreRead) {
    constexpr int64_t kValues = kMaxSampleValues;
    const std::string oversizedFile = dir.file("oversized.wav");
    ASSERT_TRUE(writeMonoWav(oversizedFile, 44100, 100, [](int) { return 0.5f; }));
    ASSERT_EQ(::truncate(oversizedFile.c_str(), static_cast<off_t>(kMaxSampleFileBytes) + 1), 0);
    ASSERT_TRUE(writeSilentPcmWav(dir.file("mono.wav"), 1, kValues + 1));
    ASSERT_TRUE(writeSilentPcmWav(dir.file("stereo.wav"), 2, kValues / 2 + 1));
    for (const std::string& path : {oversizedFile, dir.file("mono.wav"), dir.file("stereo.wav")}) {
        Sample sample(0);
        ::testing::internal::CaptureStdout();
        AllocationCounter counter;
        const bool loaded = sample.load(path, false);
        const size_t bytes = counter.bytes();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), kRefusedLog) << path;
        EXPECT_FALSE(loaded) << path;
        EXPECT_FALSE(sample.hasAudio()) << path;
        if (AllocationCounter::isAvailable()) {
            EXPECT_LT(bytes, 1u << 20) << path << ": nothing of the sound's size is allocated";
        }
    }

    ASSERT_TRUE(writeSilentPcmWav(dir.file("largest.wav"), 2, kValues / 2));
    Sample largest(0);
    ASSERT_TRUE(largest.load(dir.file("largest.wav"), false));
    EXPECT_EQ(static_cast<int64_t>(largest.frames) * largest.channels, kValues);
}

// The loader opens regular files only and never blocks on what a path names: a named
// pipe nobody writes to, a folder, a device and a link loop fail at once.
TEST_F(SampleLoader, SpecialFilesFailWithoutHoldingTheCaller) {
    PipeTrap pipe(dir.file("pipe.wav"));
    ASSERT_TRUE(pipe.ok());
    ASSERT_EQ(::mkdir(dir.file("folder.wav").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.file("loop.wav").c_str(), dir.file("loop.wav").c_str()), 0);
    for (const std::string& path : {pipe.path(), dir.file("folder.wav"), std::string("/dev/zero"),
                                    std::string("/dev/null"), dir.file("loop.wav")}) {
        Sample sample(0);
        EXPECT_FALSE(sample.load(path, true)) << path;
    }
    EXPECT_FALSE(pipe.releasedAReader()) << "the loader waited for the pipe's writer";
}

}  // namespace
}  // namespace skinthunder::test
