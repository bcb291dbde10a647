#pragma once

// The strip page's waveform group in an offscreen frame, laid out as the editor lays it
// out (display, loop handles over it, scroll bar, status bar, play head), over a plug-in
// double that answers the peak requests the way the processor does: before the send returns
// it overwrites the editor's block with the answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "controls/LoopView.h"
#include "controls/PlayHead.h"
#include "controls/ScrollBar.h"
#include "controls/StatusBar.h"
#include "controls/WaveformDisplay.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "tests/controls/support/FakeEditor.h"
#include "tests/controls/support/RecordingPlugin.h"

namespace skinthunder::test {

// The processor's side of "processpeak" and "processpeak2" for one sample, reduced to what
// the views read back: the request's strip takes its zoom and position from its hidden
// parameters ("processpeak") or keeps the request's zoom and first frame ("processpeak2");
// the region points, flags and a recognisable peak pattern are filled in.
class PeakAnsweringPlugin : public RecordingPlugin {
public:
    explicit PeakAnsweringPlugin(SampleDisplayBlock& block) : block_(block) {}

    int32_t frames = 160000;
    bool hasSample = true;
    bool loop = false;
    int32_t start = 0, loopStart = 0, loopEnd = 0, end = 0;
    // When set, the full-view zoom the processor reports instead of frames / columns.
    double fullViewZoomOverride = -1;
    // Peak of every column (maxima; minima are its negative), or of column i when `shape`
    // is set.
    float peak = 0.5f;
    std::function<float(int)> shape;

    bool sendBinaryMessage(const char* command, const void* bytes, uint32_t size) override {
        const bool result = RecordingPlugin::sendBinaryMessage(command, bytes, size);
        const std::string name = command;
        if (size != sizeof(SampleDisplayBlock) || (name != "processpeak" && name != "processpeak2"))
            return result;
        SampleDisplayBlock& b = block_;
        const int32_t n = std::max(1, b.columns);
        if (name == "processpeak") {
            const float zoom = static_cast<float>(values[static_cast<size_t>(128 + b.strip)]);
            const float position = static_cast<float>(values[static_cast<size_t>(144 + b.strip)]);
            b.step = static_cast<double>(frames) / n * zoom;
            b.framesPerColumnAtZoom1 = static_cast<double>(frames) / n;
            b.firstFrame = static_cast<int32_t>(position * static_cast<float>(frames));
        }
        if (fullViewZoomOverride >= 0)
            b.framesPerColumnAtZoom1 = fullViewZoomOverride;
        b.frames = frames;
        b.hasSample = hasSample ? 1 : 0;
        b.loopShown = loop ? 1 : 0;
        b.start = start;
        b.loopStart = loopStart;
        b.loopEnd = loopEnd;
        b.end = end;
        for (int i = 0; i < SampleDisplayBlock::kMaxColumns; ++i) {
            b.maxima[i] = shape ? shape(i) : peak;
            b.minima[i] = -b.maxima[i];
        }
        return result;
    }

private:
    SampleDisplayBlock& block_;
};

class WaveformFixture : public ::testing::Test {
protected:
    // The display's rectangle: 800 columns, 136 rows, away from the frame's corner so that
    // coordinate mistakes show.
    static constexpr double L = 50, T = 10, W = 800, H = 136;
    static constexpr int kStrip = 5;
    static constexpr VSTGUI::CColor kBackground{255, 255, 255, 255};

    VSTGUI::ManualRunLoop runLoop;
    FakeEditor editor;
    PeakAnsweringPlugin plugin{*editor.block};
    VSTGUI::CFrame* frame = nullptr;
    WaveformDisplay* display = nullptr;
    LoopView* loopView = nullptr;
    ScrollBar* scrollBar = nullptr;
    StatusBar* statusBar = nullptr;
    PlayHead* playHead = nullptr;

    void SetUp() override {
        VSTGUI::RunLoop::setCurrent(&runLoop);
        std::memset(editor.block.get(), 0, sizeof(SampleDisplayBlock));
        editor.plug = &plugin;
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, L + W + 50, T + H + 50));
        frame->setBackgroundColor(kBackground);
        ASSERT_TRUE(frame->open());
        // Built in the editor's order: display, handles, scroll bar, status bar, play head.
        display = new WaveformDisplay(VSTGUI::CRect(L, T, L + W, T + H), editor);
        frame->addView(display);
        loopView = new LoopView(display->getViewSize(), *display, &editor.listener);
        frame->addView(loopView);
        scrollBar = new ScrollBar(VSTGUI::CRect(L, T + H, L + W, T + H + 5), *display);
        frame->addView(scrollBar);
        statusBar = new StatusBar(VSTGUI::CRect(L, T + H + 5, L + W, T + H + 25), *display);
        frame->addView(statusBar);
        playHead = new PlayHead(display->getViewSize());
        frame->addView(playHead);
    }
    void TearDown() override {
        if (frame)
            frame->close();
        VSTGUI::RunLoop::setCurrent(nullptr);
    }

    VSTGUI::OffscreenPlatformFrame& window() { return *frame->getOffscreen(); }
    SampleDisplayBlock& block() { return *editor.block; }

    // Shows the strip at a zoom ratio (visible share of the sample) and position, as the
    // hidden parameters hold them, and forgets what that logged.
    void show(double zoomRatio, double position, int strip = kStrip) {
        plugin.values[static_cast<size_t>(128 + strip)] = zoomRatio;
        plugin.values[static_cast<size_t>(144 + strip)] = position;
        display->showStrip(strip);
        plugin.clear();
        editor.listener.clear();
    }

    bool wheel(double x, float distance, int32_t buttons = 0, double y = T + H / 2) {
        return window().wheel(VSTGUI::CPoint(x, y), distance, buttons);
    }
    VSTGUI::CMouseEventResult down(double x, double y, int32_t buttons) {
        return window().mouseDown(VSTGUI::CPoint(x, y), buttons);
    }
    VSTGUI::CMouseEventResult move(double x, double y) { return window().mouseMoved(VSTGUI::CPoint(x, y)); }
    VSTGUI::CMouseEventResult up(double x, double y, int32_t buttons) {
        return window().mouseUp(VSTGUI::CPoint(x, y), buttons);
    }
    VSTGUI::CColor pixel(double x, double y) {
        window().paintAll();
        return window().pixel(static_cast<int>(x), static_cast<int>(y));
    }

    // The log entries of one kind.
    std::vector<RecordingPlugin::Entry> entries(RecordingPlugin::Kind kind) const {
        std::vector<RecordingPlugin::Entry> out;
        for (const auto& e : plugin.log)
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }
};

// `colour` with alpha `alpha` laid over an opaque background, channel by channel.
inline VSTGUI::CColor over(const VSTGUI::CColor& colour, const VSTGUI::CColor& background) {
    const double a = colour.alpha / 255.0;
    const auto mix = [a](int top, int bottom) { return static_cast<uint8_t>(std::lround(top * a + bottom * (1 - a))); };
    return {mix(colour.red, background.red), mix(colour.green, background.green), mix(colour.blue, background.blue),
            255};
}

inline bool near(const VSTGUI::CColor& a, const VSTGUI::CColor& b, int tolerance = 2) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

inline std::string str(const VSTGUI::CColor& c) {
    return "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha) + ")";
}

}  // namespace skinthunder::test
