// The main job's demo: the real bundle in the headless host plays the beat from step
// patterns alone, and the WAV file holds it.

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

#ifdef SKINTHUNDER_DEMO_PROGRAM
TEST(DemoTest, RendersTheBeatThroughTheBundle) {
    skinthunder::test::ScopedDataHome home;
    const std::string out = home.dataHome() + "/demo.wav";
    const std::string command = std::string(SKINTHUNDER_DEMO_PROGRAM) + " " + out + " --bars 2 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    SF_INFO info{};
    SNDFILE* file = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    ASSERT_EQ(info.frames, 2 * 88200) << "two bars at 120 BPM";
    std::vector<float> samples(static_cast<size_t>(info.frames) * 2);
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);

    // Every eighth note of the bar carries a hit (kick, hat or shaker): no 250 ms stretch is
    // silent, and nothing is broken.
    const int64_t step = 44100 / 4;
    for (int64_t start = 0; start + step <= info.frames; start += step) {
        float peak = 0.0f;
        for (int64_t k = start; k < start + step; ++k) {
            ASSERT_TRUE(std::isfinite(samples[2 * k]));
            peak = std::max(peak, std::fabs(samples[2 * k]));
        }
        EXPECT_GT(peak, 0.02f) << "eighth note starting at frame " << start;
    }
}
#endif

}  // namespace
