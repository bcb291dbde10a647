// The drag picture of a sample file: what is measured from the file (channel 0, every fourth
// frame, columns of frames / 148), which files are never read (pipes, devices, 8 MiB and more),
// the measuring thread, and the picture drawn from the columns.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cairo.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor/SampleThumbnail.h"
#include "editor/SampleThumbnailImage.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"

namespace skinthunder::test {
namespace {

// 148 x 40 frames: 0.5 for the first half, -0.25 after it.
std::string steppedWav(const TempDir& dir) {
    const std::string path = dir.file("stepped.wav");
    EXPECT_TRUE(writeMonoWav(path, 44100, 148 * 40, [](int i) { return i < 2960 ? 0.5f : -0.25f; }));
    return path;
}

// Every fourth frame is taken and a column closes once more than 40 frames' worth (10 taken
// frames) have passed: the first column holds the 11 taken frames 0..40, each further one the
// next 10; 1480 frames are taken, so 147 columns close and the partial last one is dropped.
// Taken frame 740 (frame 2960) is the first of -0.25: it falls in column 73.
TEST(SampleThumbnail, ColumnsFollowTheFirstChannelEveryFourthFrame) {
    TempDir dir;
    const SampleThumbnail thumbnail = measureSampleThumbnail(steppedWav(dir));
    ASSERT_TRUE(thumbnail.loaded);
    ASSERT_EQ(thumbnail.columns.size(), 147u);
    struct Case {
        size_t column;
        float low, high;
    };
    for (const Case& c : {Case{0, 0.f, 0.5f}, Case{72, 0.f, 0.5f}, Case{73, -0.25f, 0.5f}, Case{74, -0.25f, 0.f},
                          Case{146, -0.25f, 0.f}}) {
        EXPECT_FLOAT_EQ(thumbnail.columns[c.column].low, c.low) << c.column;
        EXPECT_FLOAT_EQ(thumbnail.columns[c.column].high, c.high) << c.column;
    }

    // Of a stereo file only the first channel counts.
    const std::string stereo = dir.file("stereo.wav");
    ASSERT_TRUE(writeSoundFile(stereo, 2, 44100, 148 * 40, SF_FORMAT_WAV,
                               [](int, int channel) { return channel == 0 ? 0.5f : -1.f; }));
    const SampleThumbnail both = measureSampleThumbnail(stereo);
    ASSERT_EQ(both.columns.size(), 147u);
    for (const ThumbnailColumn& column : both.columns) {
        EXPECT_FLOAT_EQ(column.low, 0.f);
        EXPECT_FLOAT_EQ(column.high, 0.5f);
    }
}

// Nothing but a regular file below 8 MiB that libsndfile reads is measured, and a pipe in a
// file's place is never waited on.
TEST(SampleThumbnail, OnlyReadableSoundFilesBelowEightMebibytesAreMeasured) {
    TempDir dir;
    const std::string pipe = dir.file("pipe.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string big = dir.file("big.wav");
    ASSERT_TRUE(writeMonoWav(big, 44100, 2097152, [](int) { return 0.1f; }));  // 8 MiB of floats + header
    const std::string text = dir.file("text.wav");
    ASSERT_TRUE(writeBytes(text, "not a sound file at all"));
    for (const std::string& path : {pipe, big, text, dir.file("missing.wav"), dir.path()}) {
        auto measured = std::async(std::launch::async, [&path] { return measureSampleThumbnail(path); });
        ASSERT_EQ(measured.wait_for(std::chrono::seconds(10)), std::future_status::ready) << path;
        const SampleThumbnail thumbnail = measured.get();
        EXPECT_FALSE(thumbnail.loaded) << path;
        EXPECT_TRUE(thumbnail.columns.empty()) << path;
    }
}

TEST(SampleThumbnailMaker, MeasuresTheLatestRequestOnItsOwnThread) {
    TempDir dir;
    const std::string stepped = steppedWav(dir);
    const std::string other = dir.file("other.wav");
    ASSERT_TRUE(writeMonoWav(other, 44100, 1000, [](int) { return 0.25f; }));

    SampleThumbnailMaker maker;
    EXPECT_EQ(maker.result(stepped), nullptr);
    const auto waitFor = [&maker](const std::string& path) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::shared_ptr<const SampleThumbnail> result;
        while (!(result = maker.result(path)) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return result;
    };
    maker.request(stepped);
    const auto first = waitFor(stepped);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->columns.size(), 147u);

    maker.request(other);
    EXPECT_EQ(maker.result(stepped), nullptr) << "another file was asked for since";
    const auto second = waitFor(other);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->loaded);
    EXPECT_FLOAT_EQ(second->columns.front().high, 0.25f);
}

// The pixel of an image surface, un-premultiplied, as (red, green, blue, alpha).
std::array<int, 4> pixelAt(VSTGUI::CBitmap& bitmap, int x, int y) {
    cairo_surface_t* surface = bitmap.getSurface(1.0);
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + 4 * x, 4);
    const int alpha = static_cast<int>(pixel >> 24);
    const auto channel = [&](int shift) {
        const int value = static_cast<int>((pixel >> shift) & 0xff);
        return alpha == 0 ? 0 : (value * 255 + alpha / 2) / alpha;
    };
    return {channel(16), channel(8), channel(0), alpha};
}

bool near(const std::array<int, 4>& pixel, const std::array<int, 4>& wanted) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(pixel[i] - wanted[i]) > 3)
            return false;
    return true;
}

// The picture: bars from the middle line 32 up to trunc(32 x high + 1) and down to
// trunc(-32 x low) in the bar styles; one line through the lows and highs in the line styles.
TEST(SampleThumbnailImage, BarsAndLinesFromTheMiddleLine) {
    TempDir dir;
    const SampleThumbnail thumbnail = measureSampleThumbnail(steppedWav(dir));
    const VSTGUI::CColor accent(28, 172, 245, 255);
    const std::array<int, 4> blue{28, 172, 245, 255};
    const std::array<int, 4> ground{32, 32, 32, 202};

    const VSTGUI::SharedPointer<VSTGUI::CBitmap> bars(renderSampleThumbnail(&thumbnail, 0, accent), true);
    ASSERT_EQ(bars->getWidth(), 148);
    ASSERT_EQ(bars->getHeight(), 64);
    struct Case {
        int x, y;
        std::array<int, 4> colour;
    };
    const Case cases[] = {
        {0, 15, blue},   {0, 31, blue},     {0, 14, ground},   {0, 32, ground},  // 0.5: 32 - 17 .. 31
        {74, 31, blue},  {74, 30, ground},                                       // high 0: one pixel
        {74, 32, blue},  {74, 39, blue},    {74, 40, ground},                    // -0.25: 32 .. 39
        {146, 35, blue}, {147, 31, ground}, {147, 35, ground},                   // the dropped column
    };
    for (const Case& c : cases)
        EXPECT_TRUE(near(pixelAt(*bars.get(), c.x, c.y), c.colour)) << c.x << "," << c.y;

    const VSTGUI::SharedPointer<VSTGUI::CBitmap> line(renderSampleThumbnail(&thumbnail, 1, accent), true);
    EXPECT_GT(pixelAt(*line.get(), 30, 16)[2], 150) << "the line through the highs";
    EXPECT_TRUE(near(pixelAt(*line.get(), 30, 25), ground));
    EXPECT_TRUE(near(pixelAt(*line.get(), 30, 40), ground)) << "no lows in the first half";

    // Nothing measured: an empty picture of the same size.
    const VSTGUI::SharedPointer<VSTGUI::CBitmap> empty(renderSampleThumbnail(nullptr, 0, accent), true);
    ASSERT_EQ(empty->getWidth(), 148);
    EXPECT_EQ(pixelAt(*empty.get(), 10, 20)[3], 0);
}

}  // namespace
}  // namespace skinthunder::test
