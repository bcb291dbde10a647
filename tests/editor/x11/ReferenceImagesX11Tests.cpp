// The real Skinthunder.vst3's window as it looks, under a private X server while the host plays
// silence: every page at zoom 1 against a committed reference image (so that a colour or a
// layout that changes fails here), the comparison itself shown to catch a one-colour change
// and a 2-pixel shift, the strip colour's alphas on the waveform's scroll thumb and status bar,
// and the status bar at zoom 1 and 2. The screenshots are kept in the build folder
// (screenshots/).
//
// The reference images are tests/editor/reference-images/*.png. After an intended change of
// the window's look, write them anew with
//   SKINTHUNDER_UPDATE_REFERENCE_IMAGES=1 ctest -R ReferenceImagesTest
// then look at each one before committing it.

#include <gtest/gtest.h>

#include "pluginterfaces/vst/ivstmessage.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugin/core/MessageProtocol.h"
#include "plugin/vst3/Vst3Messages.h"
#include "tests/editor/support/LiveEditorSession.h"
#include "tests/support/ScreenshotChecks.h"

namespace skinthunder::test {
namespace {

using vst3host::Screenshot;

// Pixels whose colour may differ by a few steps (the text's anti-aliasing on another X server
// build), and how many may differ at all.
constexpr int kTolerance = 3;
constexpr long kAllowedPixels = 16;

bool updatingReferences() {
    const char* value = std::getenv("SKINTHUNDER_UPDATE_REFERENCE_IMAGES");
    return value && *value && std::string(value) != "0";
}

std::string referencePath(const std::string& name) {
    return std::string(SKINTHUNDER_REFERENCE_IMAGE_DIR) + "/" + name;
}

// A screenshot seen as an image to compare with.
struct ShotImage {
    const Screenshot& shot;
    int width() const { return shot.width; }
    int height() const { return shot.height; }
    std::uint32_t at(int x, int y) const { return shot.at(x, y) & 0xffffff; }
};

bool matches(const Screenshot& a, const Screenshot& b) {
    return imageDifference(a, ShotImage{b}, kTolerance).differing <= kAllowedPixels;
}

// The window settled, with the pointer in the margin below the switch, where nothing reacts to
// it.
Screenshot settled(LiveEditorSession& session, const std::string& file) {
    EXPECT_TRUE(session.window()->movePointer(925, 450));
    session.pump(100);
    Screenshot image;
    std::string error;
    EXPECT_TRUE(session.window()->settledScreenshot(image, error)) << error;
    EXPECT_TRUE(image.writePng(screenshotPath(file), error)) << error;
    return image;
}

// One page of the window: the clicks that show it from a fresh window.
struct Page {
    const char* name;
    std::vector<std::pair<int, int>> clicks;
};
const Page kPages[] = {
    {"master-sample-edit-mixer.png", {}},
    {"samples-strip-fx-sequencer.png", {{356, 21}, {680, 21}, {914, 276}}},
    {"strip-info.png", {{820, 21}}},
    {"settings-global.png", {{913, 17}}},
    {"settings-graphics.png", {{913, 17}, {280, 48}}},
    {"settings-sounds.png", {{913, 17}, {465, 48}}},
    {"settings-midi.png", {{913, 17}, {650, 48}}},
    {"settings-about.png", {{913, 17}, {835, 48}}},
};

Screenshot pageShot(const Page& page) {
    LiveEditorSession session;
    EXPECT_TRUE(session.ok()) << session.error();
    if (!session.ok())
        return {};
    for (const auto& [x, y] : page.clicks) {
        EXPECT_TRUE(session.window()->click(x, y));
        session.pump(150);
    }
    return settled(session, std::string("reference-") + page.name);
}

TEST(ReferenceImagesTest, EveryPageAtZoomOneLooksAsItsReferenceImage) {
    for (const Page& page : kPages) {
        SCOPED_TRACE(page.name);
        const Screenshot shot = pageShot(page);
        ASSERT_EQ(shot.width, 932);
        if (updatingReferences()) {
            std::string error;
            EXPECT_TRUE(shot.writePng(referencePath(page.name), error)) << error;
            continue;
        }
        CommittedImage reference(referencePath(page.name));
        ASSERT_TRUE(reference.loaded()) << referencePath(page.name);
        const ImageDifference difference = imageDifference(shot, reference, kTolerance);
        EXPECT_LE(difference.differing, kAllowedPixels)
            << difference.differing << " pixels differ, by up to " << difference.largest
            << "; the screenshot is screenshots/reference-" << page.name;
    }
}

// The comparison fails for what a change of the window's look does to an image: one colour
// changed by a few steps wherever it shows, and a part of the window moved by 2 pixels.
TEST(ReferenceImagesTest, TheComparisonCatchesAOneColourChangeAndATwoPixelShift) {
    const Screenshot shot = pageShot(kPages[0]);
    ASSERT_EQ(shot.width, 932);
    ASSERT_TRUE(matches(shot, shot));

    // The accent colour (28, 172, 245), in the knobs, the switch and the waveform, 6 steps
    // bluer wherever it shows.
    Screenshot recoloured = shot;
    int accentPixels = 0;
    for (std::uint32_t& pixel : recoloured.pixels)
        if ((pixel & 0xffffff) == 0x1cacf5) {
            pixel = (pixel & 0xff000000) | 0x1cacfb;
            ++accentPixels;
        }
    ASSERT_GT(accentPixels, kAllowedPixels);
    EXPECT_FALSE(matches(recoloured, shot)) << accentPixels << " pixels of the accent changed";

    // A 6-step change of a colour that shows little: the switch's lit segment, its 30 x 33 box.
    Screenshot oneView = shot;
    for (int y = 223; y < 256; ++y)
        for (int x = 899; x < 929; ++x) {
            std::uint32_t& pixel = oneView.pixels[static_cast<size_t>(y) * 932 + static_cast<size_t>(x)];
            if ((pixel & 0xffffff) == 0x1cacf5)
                pixel = (pixel & 0xff000000) | 0x1cacef;
        }
    EXPECT_FALSE(matches(oneView, shot));

    // The master page's knobs and labels (20, 42)-(140, 92) of the page moved 2 pixels right.
    Screenshot shifted = shot;
    for (int y = 30 + 42; y < 30 + 92; ++y)
        for (int x = 32 + 140 + 1; x >= 32 + 20 + 2; --x)
            shifted.pixels[static_cast<size_t>(y) * 932 + static_cast<size_t>(x)] =
                shot.pixels[static_cast<size_t>(y) * 932 + static_cast<size_t>(x - 2)];
    EXPECT_FALSE(matches(shifted, shot));
}

// The waveform page tints its scroll thumb with the selected strip's colour at alpha 192, and
// its status bar fill and lines at 64 and 48: with strip 1 red, then black, the red channel
// of each differs by that alpha's share of 255, whatever lies beneath, times the 0.9 at which
// the strip panel's tab view draws its pages.
TEST(ReferenceImagesTest, TheStripColoursAlphasOnTheScrollThumbAndStatusBar) {
    std::map<std::string, Screenshot> shots;
    for (const char* colour : {"#FF0000FF", "#000000FF"}) {
        LiveEditorSession session;
        ASSERT_TRUE(session.ok()) << session.error();
        // The processor keeps the strips' colours; the window takes them from its next report.
        const std::vector<uint8_t> record = StripTextRecord{0, 0, colour}.encode();
        Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint> processor(session.instance().component());
        ASSERT_EQ(sendBinaryMessage(processor, session.context().unknown(), command::kChangeStripColor, record.data(),
                                    static_cast<uint32_t>(record.size())),
                  Steinberg::kResultOk);
        session.pump(300);
        shots[colour] = settled(session, std::string("editor-strip-colour-") + (colour + 1) + ".png");
    }
    const auto redShare = [&](int x, int y) {
        const int red = static_cast<int>((shots["#FF0000FF"].at(x, y) >> 16) & 0xff);
        const int black = static_cast<int>((shots["#000000FF"].at(x, y) >> 16) & 0xff);
        return red - black;
    };
    // The bar lies at (519, 170)-(895, 175), the thumb over all of it at full view; the status
    // bar below it at (519, 175)-(895, 195), lines at its top and every 75 pixels.
    constexpr double kPage = 0.9;
    for (int y = 170; y < 175; ++y)
        EXPECT_NEAR(redShare(700, y), 192 * kPage, 2) << "thumb row " << y - 170;
    EXPECT_NEAR(redShare(700, 188), 64 * kPage, 2) << "status bar fill";
    // A line over the fill: 1 - (1 - 48/255)(1 - 64/255) of the colour.
    const double line = 255.0 * (1.0 - (1.0 - 48 / 255.0) * (1.0 - 64 / 255.0)) * kPage;
    EXPECT_NEAR(redShare(669, 188), line, 2) << "status bar line";
    EXPECT_NEAR(redShare(700, 175), line, 2) << "status bar's top line";
}

// The status bar's texts and its zoom marks, at zoom 1 and 2, cut out of the window for a look:
// the "+" and "-" inside their buttons, whole.
TEST(ReferenceImagesTest, TheStatusBarAtZoomOneAndTwo) {
    for (const double zoom : {1.0, 2.0}) {
        LiveEditorSession::Options options;
        if (zoom != 1.0)
            options.settings = "[PluginUI]\nresize=2\n";
        LiveEditorSession session(options);
        ASSERT_TRUE(session.ok()) << session.error();
        const Screenshot shot = settled(session, "editor-status-bar-window-zoom-" + std::to_string(int(zoom)) + ".png");
        ASSERT_EQ(shot.width, static_cast<int>(932 * zoom));
        // The scroll and status bars: (519, 170)-(895, 195), and the marks' column.
        const auto px = [zoom](double v) { return static_cast<int>(v * zoom); };
        Screenshot bar;
        bar.width = px(895 - 519);
        bar.height = px(195 - 168);
        for (int y = 0; y < bar.height; ++y)
            for (int x = 0; x < bar.width; ++x)
                bar.pixels.push_back(shot.at(px(519) + x, px(168) + y));
        std::string error;
        EXPECT_TRUE(bar.writePng(screenshotPath("editor-status-bar-zoom-" + std::to_string(int(zoom)) + ".png"), error))
            << error;
        // The marks: pixels clearly lighter than the bar's fill inside the buttons' column, in
        // both halves.
        const int fill = static_cast<int>((shot.at(px(700), px(188)) >> 8) & 0xff);
        const auto lightIn = [&](double top, double bottom) {
            int light = 0;
            for (int y = px(top); y < px(bottom); ++y)
                for (int x = px(895 - 15); x < px(895); ++x)
                    light += static_cast<int>((shot.at(x, y) >> 8) & 0xff) > fill + 40;
            return light;
        };
        EXPECT_GE(lightIn(175, 187), (px(7) + px(6)) * px(1)) << "the \"+\": two 7-pixel strokes crossing";
        EXPECT_GE(lightIn(187, 195), px(7) * px(1)) << "the \"-\"";
    }
}

}  // namespace
}  // namespace skinthunder::test
