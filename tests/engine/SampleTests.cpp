#include <sndfile.h>

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Sample.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"

namespace skinthunder::test {
namespace {

class SampleLoader : public ::testing::Test {
protected:
    TempDir dir;
};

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
