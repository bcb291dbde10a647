// What the real Skinthunder.vst3's open window costs while the host plays, as a person's machine
// sees it: the window under a private X server, the host processing on its audio thread and
// running the processor's timer, and the paints the window's frame publishes. Idle with silence
// it paints nothing; a note repaints only the views it changes; hidden it paints nothing, and
// shown again it is painted whole, once, as it is now.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "tests/editor/support/LiveEditorSession.h"
#include "tests/support/ScreenshotChecks.h"

namespace skinthunder::test {
namespace {

using vst3host::Screenshot;

constexpr long long kWindowPixels = 932LL * 576LL;

Screenshot shotOf(vst3host::EditorWindow& window, const std::string& file) {
    Screenshot image;
    std::string error;
    EXPECT_TRUE(window.screenshot(image, error)) << error;
    EXPECT_TRUE(image.writePng(screenshotPath(file), error)) << error;
    return image;
}

// Makes the server expose the plug-in's whole window, so that its frame paints all of it anew
// from the views as they are: a fresh picture to compare with.
void exposeWhole(vst3host::EditorWindow& window) {
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display, window.window(), &root, &parent, &children, &count));
    ASSERT_GE(count, 1u);
    XClearArea(display, children[0], 0, 0, 0, 0, True);
    XFree(children);
    XSync(display, False);
    XCloseDisplay(display);
}

int differingPixels(const Screenshot& a, const Screenshot& b) {
    if (a.width != b.width || a.height != b.height)
        return -1;
    int differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i];
    return differing;
}

TEST(WindowCostTest, TheOpenWindowPaintsNothingWhileTheHostProcessesSilence) {
    LiveEditorSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    const auto painted = session.paintsDuring(2000);
    EXPECT_LE(painted.paints, 1) << painted.pixels << " pixels";
    EXPECT_LE(painted.pixels, 2000);
    EXPECT_GT(session.audio().blocks(), 300u) << "the host processed meanwhile";
}

TEST(WindowCostTest, NotesRepaintOnlyTheViewsTheyChange) {
    LiveEditorSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    // Strip 1 every 250 ms: its pad, its scope, the master scope and meters and the play head
    // over the waveform move, together some 25,000 pixels; the window has 536,832.
    ASSERT_TRUE(session.audio().repeatNote(250, 36, 100, 100));
    session.pump(500);
    const auto painted = session.paintsDuring(2000);
    EXPECT_GE(painted.paints, 8) << "the scopes and meters follow the notes";
    ASSERT_GT(painted.paints, 0);
    EXPECT_LE(painted.pixels / painted.paints, 30000) << painted.paints << " paints, " << painted.pixels << " pixels";
}

TEST(WindowCostTest, AHiddenWindowPaintsNothingAndShowsWholeAndCurrentAgain) {
    LiveEditorSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    vst3host::EditorWindow& window = *session.window();
    const Screenshot before = shotOf(window, "cost-before-hiding.png");

    // Hidden as hosts hide a plug-in's window on close: the view stays attached, notes play and
    // the host moves strip 2's volume.
    ASSERT_TRUE(window.hide());
    ASSERT_TRUE(session.audio().repeatNote(250, 36, 100, 100));
    const auto hiddenPlaying = session.paintsDuring(2000);
    session.instance().controller()->setParamNormalized(1, 0.0);
    ASSERT_TRUE(session.audio().repeatNote(0, 0, 0, 0));
    const auto hiddenSettling = session.paintsDuring(2500);
    EXPECT_EQ(hiddenPlaying.paints, 0);
    EXPECT_EQ(hiddenSettling.paints, 0);

    const vst3host::EditorWindow::PaintStats hidden = window.paintStats();
    ASSERT_TRUE(window.show());
    session.pump(400);
    const vst3host::EditorWindow::PaintStats shown = window.paintStats();
    EXPECT_EQ(shown.paints - hidden.paints, 1) << "one paint";
    EXPECT_EQ(shown.pixels - hidden.pixels, kWindowPixels) << "of the whole window";

    const Screenshot again = shotOf(window, "cost-shown-again.png");
    exposeWhole(window);
    session.pump(300);
    const Screenshot fresh = shotOf(window, "cost-painted-fresh.png");
    EXPECT_EQ(differingPixels(again, fresh), 0) << "shown again, the window is what a fresh paint shows";

    // And it is current: strip 2's volume knob shows the value the host set while hidden.
    int knobChanged = 0;
    for (int y = 244; y < 276; ++y)
        for (int x = 96; x < 128; ++x)
            knobChanged += before.at(x, y) != again.at(x, y);
    EXPECT_GT(knobChanged, 20);
}

}  // namespace
}  // namespace skinthunder::test
