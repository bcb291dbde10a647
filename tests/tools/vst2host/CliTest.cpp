// The command-line host: MIDI files rendered to WAV through the test effect and through the
// plug-in's deliverables, the identity listing, and clear failures.

#include "tests/platform/vst2/testeffect/TestEffectIds.h"
#include "tests/support/TempDir.h"
#include "tools/vst2host/MidiFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace skinthunder::vst2host;

// exitCode is the tool's exit status, or -1 when it could not be started or did not exit normally.
struct CliRun {
    int exitCode;
    std::string output;
};

// Wraps the text in single quotes for the shell and writes each embedded quote as '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s' and any path reaches sh as one word.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Runs the tool with `arguments`; `environment` ("NAME=value ...") is set for it alone.
CliRun runCli(const std::string& arguments, const std::string& environment = std::string()) {
    // Prefixing with env sets the variables for this command only, and 2>&1 merges stderr into the
    // captured output so the failure reasons can be searched.
    const std::string command = (environment.empty() ? "" : "env " + environment + " ") +
                                quoted(SKINTHUNDER_VST2HOST_CLI) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, "cannot start " + command};
    std::string output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    const int status = pclose(pipe);
    // A process ended by a signal has no exit status and maps to -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

struct Wav {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;  // interleaved
    // Samples are interleaved, so frame f of channel c sits at f*channels + c.
    float at(int frame, int channel) const { return samples[static_cast<size_t>(frame * channels + channel)]; }
    // Zero channels gives zero frames instead of a division by zero.
    int frames() const { return channels ? static_cast<int>(samples.size()) / channels : 0; }
};

bool readWav(const std::string& path, Wav& wav) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return false;
    wav.channels = info.channels;
    wav.rate = info.samplerate;
    // libsndfile reads whole frames, so the buffer holds frames times channels floats.
    wav.samples.resize(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, wav.samples.data(), info.frames);
    sf_close(file);
    return true;
}

std::string writeMidi(const skinthunder::test::TempDir& dir, const std::vector<MidiFileEvent>& events) {
    const std::string path = dir.file("notes.mid");
    const std::vector<uint8_t> bytes = makeMidiFile(events);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// The test effect holds a note's velocity on outputs 1 and 2 from its frame: the WAV shows each
// note at the frame its time in the file gives, whatever the block sizes.
TEST(Vst2HostCliTest, AMidiFileIsRenderedToWavAtItsFrames) {
    skinthunder::test::TempDir dir;
    // At 48000 Hz the events fall at frames 12000 (velocity 127), 24000 (note off) and 36000
    // (velocity 64).
    const std::string midi = writeMidi(dir, {{0.25, {0x90, 60, 127}}, {0.5, {0x80, 60, 0}}, {0.75, {0x90, 61, 64}}});
    const std::string out = dir.file("out.wav");
    const CliRun run = runCli(quoted(SKINTHUNDER_TEST_EFFECT) + " --midi " + quoted(midi) + " --out " + quoted(out) +
                              " --rate 48000 --block 64,17,333 --seconds 1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Wav wav;
    ASSERT_TRUE(readWav(out, wav));
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.rate, 48000);
    ASSERT_EQ(wav.frames(), 48000);
    for (int k = 0; k < 48000; ++k) {
        // The held value reads 0 until frame 12000, 127/127 = 1 until 24000, 0 until 36000, then
        // 64/127 to the end.
        const float expected = k < 12000 ? 0.0f : k < 24000 ? 1.0f : k < 36000 ? 0.0f : 64.0f / 127.0f;
        ASSERT_EQ(wav.at(k, 0), expected) << k;
        ASSERT_EQ(wav.at(k, 1), expected) << k;
    }

    // Every output: the third holds each frame's place in its block (blocks of 64, 17, 333).
    const CliRun all = runCli(quoted(SKINTHUNDER_TEST_EFFECT) + " --midi " + quoted(midi) + " --out " + quoted(out) +
                              " --block 64,17,333 --seconds 0.1 --all-outputs");
    ASSERT_EQ(all.exitCode, 0) << all.output;
    ASSERT_TRUE(readWav(out, wav));
    // --all-outputs writes every output of the effect instead of only the first two.
    ASSERT_EQ(wav.channels, skinthunder::testeffect::kOutputCount);
    // Frame 63 is the last of the first 64-frame block, frame 64 starts the 17-frame block at
    // place 0, frame 80 is place 16, and frame 413 is the last place, 332, of the 333-frame block.
    EXPECT_EQ(wav.at(63, 2), 63.0f);
    EXPECT_EQ(wav.at(64, 2), 0.0f);
    EXPECT_EQ(wav.at(64 + 16, 2), 16.0f);
    EXPECT_EQ(wav.at(64 + 17 + 332, 2), 332.0f);
}

TEST(Vst2HostCliTest, InfoListsWhatAHostSees) {
    // --entry main picks the plug-in's VST2 entry function by name.
    const CliRun run = runCli(quoted(SKINTHUNDER_TEST_EFFECT) + " --info --entry main");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("entry: main"), std::string::npos) << run.output;
    // The unique id is printed in decimal, followed by its four-character form in parentheses.
    EXPECT_NE(run.output.find("unique id: " + std::to_string(skinthunder::testeffect::kUniqueId) + " (SkTe)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("inputs: 1, outputs: 4, parameters: 3, programs: 2"), std::string::npos) << run.output;
}

// The plug-in's deliverables through their VST2 entries: a drum note comes out of output 1.
TEST(Vst2HostCliTest, TheDeliverablesRenderThroughTheirVst2Entries) {
    // The VST3 and AAX binaries are both loaded through their VST2 entry, with the same note and
    // checks.
    for (const char* binary : {SKINTHUNDER_VST3_BINARY, SKINTHUNDER_AAX_BINARY}) {
        SCOPED_TRACE(binary);
        skinthunder::test::TempDir dir;
        const std::string midi = writeMidi(dir, {{0.1, {0x90, 36, 120}}, {0.6, {0x80, 36, 0}}});
        const std::string out = dir.file("drum.wav");
        const CliRun run = runCli(quoted(binary) + " --midi " + quoted(midi) + " --out " + quoted(out) + " --seconds 1",
                                  "XDG_DATA_HOME=" + quoted(dir.path()));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("Skinthunder: "), std::string::npos) << run.output;
        Wav wav;
        ASSERT_TRUE(readWav(out, wav));
        ASSERT_EQ(wav.channels, 2);
        ASSERT_EQ(wav.frames(), 44100);
        // 0.1 s at 44100 Hz is frame 4410; the ternary sends the peak of frames up to 4410 to
        // before and the rest to after.
        float before = 0.0f, after = 0.0f;
        for (int k = 0; k < wav.frames(); ++k)
            (k <= 4410 ? before : after) = std::max(k <= 4410 ? before : after, std::fabs(wav.at(k, 0)));
        EXPECT_EQ(before, 0.0f) << "nothing before the note at 0.1 s";
        EXPECT_GT(after, 0.01f);
    }
}

TEST(Vst2HostCliTest, BadUseFailsWithAReason) {
    // Each case pairs arguments with text that must appear in the output, and each must exit with
    // status 1.
    const struct {
        std::string arguments;
        std::string reason;
    } cases[] = {
        {"", "no plug-in given"},
        {quoted(SKINTHUNDER_TEST_EFFECT), "no output file given"},
        {"/nonexistent/plugin.so --out x.wav", "cannot load"},
        {quoted(SKINTHUNDER_TEST_EFFECT) + " --out x.wav --block 0", "--block"},
        {quoted(SKINTHUNDER_TEST_EFFECT) + " --out x.wav --rate 10", "--rate"},
        {quoted(SKINTHUNDER_TEST_EFFECT) + " --out x.wav --midi /nonexistent.mid", "MIDI file"},
        {quoted(SKINTHUNDER_TEST_EFFECT) + " --out x.wav --entry nothing", "no VST2 entry named nothing"},
        {quoted(SKINTHUNDER_TEST_EFFECT) + " --out x.wav --frobnicate", "unknown option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
    }
    // --help is the one use without a plug-in that succeeds.
    EXPECT_EQ(runCli("--help").exitCode, 0);
}

}  // namespace
