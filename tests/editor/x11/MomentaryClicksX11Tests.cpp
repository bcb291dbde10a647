// Clicks on the real Skinthunder.vst3's momentary controls through the X server, while the
// host processes blocks of 64 to 8192 frames in real time: a pad click plays its strip once,
// and a click on RANDOM KIT in random-button mode makes a random kit, whether the press and
// the release fall into one block or into several. (That each is taken exactly once, however
// the host delivers the edits, is pinned on the processor in the plug-in's tests.) The
// screenshots are kept in the build folder (screenshots/).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/editor/support/LiveEditorSession.h"
#include "tests/editor/support/OnsetRecorder.h"
#include "tests/support/ScreenshotChecks.h"
#include "tests/support/SoundFiles.h"
#include "tests/support/TempDir.h"

namespace skinthunder::test {
namespace {

using vst3host::Screenshot;

// A click whose press and release are `gapMs` apart (0: both at once).
void clickWithGap(LiveEditorSession& session, int x, int y, double gapMs) {
    vst3host::EditorWindow& window = *session.window();
    if (gapMs <= 0) {
        ASSERT_TRUE(window.click(x, y));
        return;
    }
    ASSERT_TRUE(window.press(x, y));
    session.pump(gapMs);
    ASSERT_TRUE(window.release());
}

struct Case {
    int blockFrames;
    double gapMs;
};
std::vector<Case> cases() {
    std::vector<Case> all;
    for (int frames : {64, 1024, 8192})
        for (double gap : {0.0, 20.0, 100.0})
            all.push_back({frames, gap});
    return all;
}
std::string nameOf(const Case& c) {
    return "blocks of " + std::to_string(c.blockFrames) + ", press and release " +
           std::to_string(static_cast<int>(c.gapMs)) + " ms apart";
}

// Strip 2's pad, clicked three times 400 ms apart: three sounds begin, one per click.
TEST(MomentaryClicksWindowTest, EachPadClickPlaysItsStripOnce) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(nameOf(c));
        OnsetRecorder recorder;
        LiveEditorSession::Options options;
        options.blockSize = c.blockFrames;
        options.blockObserver = recorder.observer();
        LiveEditorSession session(options);
        ASSERT_TRUE(session.ok()) << session.error();
        const std::size_t before = recorder.size();
        for (int click = 0; click < 3; ++click) {
            clickWithGap(session, 32 + 54 + 26, 478, c.gapMs);
            session.pump(400);
        }
        EXPECT_EQ(recorder.size() - before, 3u);
    }
}

// RANDOM KIT in random-button mode, strip 1's folder holding one loud file: the click loads it
// into strip 1, whose waveform the SAMPLE EDIT page shows.
TEST(MomentaryClicksWindowTest, ARandomKitClickActsWhateverTheBlocks) {
    TempDir files;
    const std::string folder = files.path() + "/kit";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(writeMonoWav(folder + "/square.wav", 44100, 20000, [](int i) { return (i / 50) % 2 ? 0.9f : -0.9f; }));
    for (const Case& c : cases()) {
        SCOPED_TRACE(nameOf(c));
        LiveEditorSession::Options options;
        options.blockSize = c.blockFrames;
        options.settings = "[Plugin]\nrandom=1\nsamplepath0=" + folder + "\n";
        LiveEditorSession session(options);
        ASSERT_TRUE(session.ok()) << session.error();
        Screenshot before;
        std::string error;
        ASSERT_TRUE(session.window()->settledScreenshot(before, error)) << error;

        clickWithGap(session, 105, 172, c.gapMs);
        session.pump(1200);
        Screenshot after;
        ASSERT_TRUE(session.window()->settledScreenshot(after, error)) << error;
        ASSERT_TRUE(after.writePng(screenshotPath("editor-random-kit-click-" + std::to_string(c.blockFrames) +
                                                  "-" + std::to_string(static_cast<int>(c.gapMs)) + ".png"),
                                   error))
            << error;
        // The waveform: (519, 34)-(895, 170).
        EXPECT_GT(pixelsChanged(before, after, 519, 34, 895, 170), 2000) << "strip 1 shows the file the random kit chose";
    }
}

}  // namespace
}  // namespace skinthunder::test
