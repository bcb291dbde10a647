// The command-line host's editor mode: steps run in order, screenshots land as PNG files, and
// bad steps fail with a message and a non-zero exit.

#include "tests/platform/vst3/testplugin/TestPluginIds.h"
#include "tests/support/TempDir.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace {

namespace tp = skinthunder::testplugin;

// Result of one command-line run: the exit code, or -1 when the process could not be started or
// did not exit normally, and everything it printed on stdout and stderr together.
struct CliRun {
    int exitCode;
    std::string output;
};

// Wraps text in single quotes for the shell. Each single quote inside becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s' and reaches the program as one unchanged argument.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// Builds a single shell line: the optional environment prefix (such as "env -u DISPLAY"), the
// quoted host path, the arguments as given, and 2>&1 so that error messages land in output.
// Callers must quote paths themselves.
CliRun runCli(const std::string& arguments, const std::string& environment = "") {
    const std::string command = environment + " " + quoted(SKINTHUNDER_VST3HOST_CLI) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return {-1, "cannot start " + command};
    }
    std::string output;
    char buffer[256];
    // fgets reads at most 255 characters per call, so a longer line arrives in several pieces.
    // They are appended in order, and output is still the full text.
    while (fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
    }
    // pclose gives the wait status. A run killed by a signal maps to -1, so a crash never counts
    // as exit code 0.
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A PNG file's size and pixels (0xRRGGBB).
struct Png {
    // Width and height stay 0 when the file cannot be read, so the size assertions fail before any
    // pixel is read.
    int width = 0;
    int height = 0;
    // cairo returns an error surface, not null, when loading fails, so the destructor can destroy
    // it in every case.
    cairo_surface_t* surface = nullptr;

    explicit Png(const std::string& path) {
        surface = cairo_image_surface_create_from_png(path.c_str());
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            width = cairo_image_surface_get_width(surface);
            height = cairo_image_surface_get_height(surface);
        }
    }
    ~Png() { cairo_surface_destroy(surface); }

    // Rows are stride bytes apart and pixels are 4 bytes of native-endian ARGB32. For (100,50) on
    // a 200-pixel row (stride 800) the offset is 50*800 + 100*4 = 40400. The mask drops alpha,
    // leaving 0xRRGGBB.
    uint32_t at(int x, int y) const {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xffffff;
    }
};

// One run with two screenshots: the first before any input, the second after a click, a wait and
// the plus key, which asks the host for a bigger view.
TEST(EditorCliTest, RunsTheStepsInOrderAndWritesScreenshots) {
    skinthunder::test::TempDir dir;
    const std::string before = dir.file("before.png");
    const std::string after = dir.file("after.png");
    const CliRun run = runCli(quoted(SKINTHUNDER_TEST_BUNDLE) + " --editor --screenshot " + quoted(before) +
                              " --click 10,10 --wait 20 --key plus --screenshot " + quoted(after));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The 200x100 in the log line must agree with kViewWidth by kViewHeight, which are asserted
    // just below.
    EXPECT_NE(run.output.find("screenshot 200x100 -> " + before), std::string::npos) << run.output;

    const Png first(before);
    ASSERT_EQ(first.width, tp::kViewWidth);
    ASSERT_EQ(first.height, tp::kViewHeight);
    EXPECT_EQ(first.at(100, 50), tp::kViewColours[0]);

    const Png second(after);
    ASSERT_EQ(second.width, tp::kViewWidth + tp::kViewGrowth);
    ASSERT_EQ(second.height, tp::kViewHeight + tp::kViewGrowth);
    // The bottom-right pixel exists only after the resize, and its colour is the one after one
    // click. One pixel shows both the click and the resize.
    EXPECT_EQ(second.at(second.width - 1, second.height - 1), tp::kViewColours[1]) << "one click, then the resize";
}

TEST(EditorCliTest, EditorModeAlsoRendersWhenAnOutputIsGiven) {
    skinthunder::test::TempDir dir;
    const std::string wav = dir.file("out.wav");
    const CliRun run =
        runCli(quoted(SKINTHUNDER_TEST_BUNDLE) + " --editor --wait 10 --seconds 0.1 --out " + quoted(wav));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // A finished render logs "-> " followed by the wav path.
    EXPECT_NE(run.output.find("-> " + wav), std::string::npos) << run.output;
}

TEST(EditorCliTest, HidesAndShowsTheWindowWhileAudioRunsAndTellsWhatOpeningCost) {
    skinthunder::test::TempDir dir;
    const std::string shown = dir.file("shown.png");
    // The text after each comma (hidden, open) is a label; it reappears in the report lines
    // checked below.
    const CliRun run =
        runCli(quoted(SKINTHUNDER_TEST_BUNDLE) + " --editor --note 69 --hide --paints 100,hidden --show" +
               " --screenshot " + quoted(shown) + " --cpu 1,open");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("editor open: "), std::string::npos) << run.output;
    // The test plug-in's view does not publish its paints.
    EXPECT_NE(run.output.find("paints hidden: unknown"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("cpu open: mean "), std::string::npos) << run.output;
    const Png image(shown);
    ASSERT_EQ(image.width, tp::kViewWidth);
    EXPECT_EQ(image.at(100, 50), tp::kViewColours[0]) << "shown again, the view paints itself";
}

TEST(EditorCliTest, BadStepsFailWithAMessage) {
    skinthunder::test::TempDir dir;
    const std::string bundle = quoted(SKINTHUNDER_TEST_BUNDLE);
    // Each case pairs arguments with a fragment of its expected message: a step without --editor,
    // the wrong count of numbers, a non-number, a negative coordinate, a bad wheel direction, a
    // zero wait, an unknown key, a refused resize, an unwritable path, an unreachable display and
    // a missing value.
    const std::pair<std::string, std::string> cases[] = {
        {bundle + " --click 10,10", "need --editor"},
        {bundle + " --editor --click 10", "--click needs 2 or 3"},
        {bundle + " --editor --click 10,x", "not a whole number: x"},
        {bundle + " --editor --click -1,5", "0 or more"},
        {bundle + " --editor --wheel 10,10,sideways", "up, down, left or right"},
        {bundle + " --editor --wait 0", "above 0"},
        {bundle + " --editor --key NoSuchKey", "unknown key NoSuchKey"},
        {bundle + " --editor --resize 300,300", "does not let the host resize"},
        {bundle + " --editor --screenshot " + quoted(dir.file("no/such/folder/x.png")), "cannot write"},
        {bundle + " --editor --display :9999", "cannot open the X display :9999"},
        {bundle + " --editor --type", "--type needs a value"},
    };
    for (const auto& [arguments, message] : cases) {
        const CliRun run = runCli(arguments);
        EXPECT_NE(run.exitCode, 0) << arguments;
        // Every failure must print "error" as well as its own message and exit non-zero.
        EXPECT_NE(run.output.find("error"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(message), std::string::npos) << arguments << "\n" << run.output;
    }
    // A missing DISPLAY needs a different environment rather than different arguments, so it goes
    // through runCli's environment prefix.
    const CliRun noDisplay = runCli(bundle + " --editor", "env -u DISPLAY");
    EXPECT_NE(noDisplay.exitCode, 0);
    EXPECT_NE(noDisplay.output.find("DISPLAY is not set"), std::string::npos) << noDisplay.output;
}

}  // namespace
