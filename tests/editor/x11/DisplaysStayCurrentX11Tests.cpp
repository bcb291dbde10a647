// What the real Skinthunder.vst3's window shows follows the engine at once, under a private X
// server while the host plays: the STRIP INFO page's "MIDI ASSIGN" text after a MIDI learn,
// and the page and strip of a start-up preset in a window opened before the processor's first
// report. The screenshots are kept in the build folder (screenshots/).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/PresetFileFormat.h"
#include "plugin/core/MessageProtocol.h"
#include "plugin/vst3/PluginIds.h"
#include "tests/editor/support/LiveEditorSession.h"
#include "tests/plugin/PluginTestHost.h"
#include "tests/support/ScreenshotChecks.h"

namespace skinthunder::test {
namespace {

using vst3host::Screenshot;

Screenshot settledShot(vst3host::EditorWindow& window, const std::string& file, int fromRow = 0) {
    Screenshot image;
    std::string error;
    EXPECT_TRUE(window.settledScreenshot(image, error, fromRow)) << error;
    EXPECT_TRUE(image.writePng(screenshotPath(file), error)) << error;
    return image;
}

// The columns of a region (left, top, right, bottom) where a text's light ink lies: the
// rightmost one, -1 when there is none.
int rightmostInk(const Screenshot& image, int left, int top, int right, int bottom) {
    int found = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const std::uint32_t p = image.at(x, y);
            const int green = static_cast<int>((p >> 8) & 0xff);
            if (green > 120)
                found = std::max(found, x);
        }
    return found;
}

// MIDI learn through strip 1's menu, then a note from the host: the STRIP INFO page's text
// names the new note at once, beside the one strip 1 had ("C2 | C4"), as the menu does.
TEST(DisplaysStayCurrentTest, TheMidiAssignTextShowsALearnedNoteAtOnce) {
    LiveEditorSession session;
    ASSERT_TRUE(session.ok()) << session.error();
    vst3host::EditorWindow& window = *session.window();
    ASSERT_TRUE(window.click(820, 21));  // STRIP INFO
    session.pump(200);
    // The text lies at (108, 104)-(208, 126) on the page, which starts at (464, 30).
    constexpr int kLeft = 464 + 108, kTop = 30 + 104, kRight = 464 + 208, kBottom = 30 + 126;
    const Screenshot before = settledShot(window, "editor-midi-assign-before.png", 220);
    const int shortText = rightmostInk(before, kLeft, kTop, kRight, kBottom);
    ASSERT_GT(shortText, kLeft) << "strip 1 is played by C2";

    // "Assign MIDI Note" is the menu's eighth row: rows of 18 below a one-pixel frame.
    ASSERT_TRUE(window.click(59, 240, 3));
    session.pump(150);
    ASSERT_TRUE(window.click(59 + 30, 240 + 1 + 18 * 7 + 9));
    session.pump(150);
    ASSERT_TRUE(session.audio().playNote(60, 100, 50));
    session.pump(400);
    const Screenshot after = settledShot(window, "editor-midi-assign-after-learn.png", 220);
    EXPECT_GT(rightmostInk(after, kLeft, kTop, kRight, kBottom), shortText + 20) << "\"C2 | C4\" is longer";
}

// A start-up preset that shows the SAMPLES page and selects strip 6, in a window opened before
// the processor has reported anything: the window shows that page and strip at once, as a
// window does where they were chosen by hand.
TEST(DisplaysStayCurrentTest, AWindowOpenedRightAfterAStartUpPresetShowsItsPageAndStrip) {
    std::vector<char> state;
    {
        plugintest::PluginHost host;
        ASSERT_TRUE(host.ok() && host.prepare(44100.0, 256)) << host.error;
        // The colours the window gives its strips are the preset's already: the window's echo
        // of them changes nothing, so no second display record follows the first.
        for (int32_t strip = 0; strip < 16; ++strip)
            ASSERT_EQ(host.sendText(command::kChangeStripColor, {strip, 0, "#1cacf5ff"}), Steinberg::kResultOk);
        ASSERT_EQ(host.sendText(command::kChangeLeftColor, {0, 0, "#1cacf5ff"}), Steinberg::kResultOk);
        host.instance->inputParameterChanges().addChange(434, 0, 1.0);         // leftTab: SAMPLES
        host.instance->inputParameterChanges().addChange(178, 0, 5.0 / 15.0);  // SelectPad: strip 6
        ASSERT_TRUE(host.process(256));
        state = host.state();
        ASSERT_EQ(plugintest::PluginHost::parameterInState(state, 434), 1.0);
    }
    LiveEditorSession::Options options;
    options.beforeLoad = [&state](const std::string& folder) {
        ASSERT_EQ(saveDefaultPreset(folder, kProcessorClassIdText, reinterpret_cast<const uint8_t*>(state.data()),
                                    state.size()),
                  0);
    };
    // The host plays a few blocks before the window opens (the restored values have reached
    // the audio thread), and runs no timer in between: the processor has told nothing yet.
    options.openEditor = false;
    Screenshot shown;
    {
        LiveEditorSession preset(options);
        ASSERT_TRUE(preset.ok()) << preset.error();
        ASSERT_TRUE(preset.audio().waitBlocks(8, 5000));
        ASSERT_TRUE(preset.openEditor()) << preset.error();
        shown = settledShot(*preset.window(), "editor-start-up-preset.png");
    }

    // The same page and strip chosen by hand.
    LiveEditorSession chosen;
    ASSERT_TRUE(chosen.ok()) << chosen.error();
    ASSERT_TRUE(chosen.window()->click(356, 21));                // SAMPLES
    ASSERT_TRUE(chosen.window()->click(32 + 54 * 5 + 27, 228));  // strip 6's name
    chosen.pump(300);
    const Screenshot byHand = settledShot(*chosen.window(), "editor-start-up-preset-by-hand.png");

    const auto differing = [&](int left, int top, int right, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                count += channelDistance(shown.at(x, y), byHand.at(x, y)) > 2;
        return count;
    };
    EXPECT_EQ(differing(32, 12, 464, 217), 0) << "the left panel shows the SAMPLES page";
    EXPECT_EQ(differing(32, 220, 896, 420), 0) << "the mixer highlights strip 6";
    EXPECT_EQ(differing(464, 12, 896, 217), 0) << "the strip page shows strip 6";
    // And strip 6 is the one lit, not strip 1.
    const int strip1 = static_cast<int>((shown.at(32 + 5, 380) >> 8) & 0xff);
    const int strip6 = static_cast<int>((shown.at(32 + 54 * 5 + 5, 380) >> 8) & 0xff);
    EXPECT_GT(strip6, strip1 + 10);
}

}  // namespace
}  // namespace skinthunder::test
