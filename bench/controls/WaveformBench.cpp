// Costs of the strip page's waveform group on the offscreen frame (376 x 136 display, as
// the editor lays it out): repainting the display with its handles in each mode, one wheel
// notch (the view's own work: zoom arithmetic, the two hidden-parameter edits, the request
// and the refresh of handles, thumb and status bar; the processor's peak scan is not part of
// it), one play-head tick, and one handle drag step.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "controls/ControlsToEditor.h"
#include "controls/LoopView.h"
#include "controls/PlayHead.h"
#include "controls/ScrollBar.h"
#include "controls/StatusBar.h"
#include "controls/WaveformDisplay.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/IControlListener.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "plugin/core/EditorToPlugin.h"

using namespace VSTGUI;
using namespace skinthunder;

namespace {

constexpr CCoord kWidth = 376;
constexpr CCoord kHeight = 136;
constexpr int32_t kFrames = 441000;

// Takes the edits and requests and does nothing with them; the block keeps what the view
// wrote, as a processor that answers later would leave it.
class QuietPlugin : public EditorToPlugin {
public:
    int64_t calls = 0;
    double readParamNormalized(int32_t) const override { return 0; }
    void beginEdit(int32_t) override { ++calls; }
    bool performEdit(int32_t, double) override { return ++calls > 0; }
    void endEdit(int32_t) override { ++calls; }
    bool sendBinaryMessage(const char*, const void*, uint32_t) override { return ++calls > 0; }
    bool sendIntMessage(const char*, int64_t) override { return ++calls > 0; }
    std::string getHostName() const override { return {}; }
    void connectEditor(PluginToEditor&, ParameterTarget&) override {}
    void disconnectEditor() override {}
    void idle() override {}
};

class QuietListener : public IControlListener {
public:
    int64_t changes = 0;
    void valueChanged(CControl*) override { ++changes; }
};

class BenchEditor : public ControlsToEditor {
public:
    QuietPlugin plug;
    QuietListener listener;
    std::unique_ptr<SampleDisplayBlock> block = std::make_unique<SampleDisplayBlock>();
    EditorToPlugin* plugin() override { return &plug; }
    IControlListener* controlListener() override { return &listener; }
    CFrame* frame() override { return nullptr; }
    void registerControl(CControl*) override {}
    SampleDisplayBlock& sampleDisplayBlock() override { return *block; }
    int32_t noteTableEntry(int32_t) const override { return -1; }
    CColor stripColor(int32_t) const override { return CColor(28, 172, 245, 255); }
    std::string stripName(int32_t) const override { return {}; }
    void setStripColor(const CColor&, int32_t, bool) override {}
    void setLeftColor(const CColor&) override {}
    void closeColorEditor(int32_t) override {}
    void constrainResize(const CPoint&) override {}
    std::string settingsFolder() const override { return {}; }
};

// The waveform group in a frame of its own, showing a 10 s sample with every column full.
struct Group {
    ManualRunLoop runLoop;
    BenchEditor editor;
    CFrame* frame;
    WaveformDisplay* display;
    LoopView* loopView;
    PlayHead* playHead;

    Group(int32_t mode, bool loop) {
        RunLoop::setCurrent(&runLoop);
        SampleDisplayBlock& b = *editor.block;
        b.frames = kFrames;
        b.columns = static_cast<int32_t>(kWidth);
        b.framesPerColumnAtZoom1 = kFrames / kWidth;
        b.step = b.framesPerColumnAtZoom1 / 4;
        b.hasSample = 1;
        b.loopShown = loop ? 1 : 0;
        b.start = 1000;
        b.loopStart = 20000;
        b.loopEnd = 60000;
        b.end = 90000;
        for (int i = 0; i < b.columns; ++i) {
            b.maxima[i] = static_cast<float>(0.9 * std::exp(-i / 120.0) * (0.6 + 0.4 * std::sin(i * 0.7)));
            b.minima[i] = -b.maxima[i];
        }
        frame = new CFrame(CRect(0, 0, kWidth, kHeight + 25));
        frame->setBackgroundColor(CColor(44, 44, 44, 255));
        frame->open();
        const CRect r(0, 0, kWidth, kHeight);
        display = new WaveformDisplay(r, editor);
        display->setDisplayMode(mode);
        display->setWaveColor(CColor(28, 172, 245, 255));
        frame->addView(display);
        loopView = new LoopView(r, *display, &editor.listener);
        frame->addView(loopView);
        frame->addView(new ScrollBar(CRect(0, kHeight, kWidth, kHeight + 5), *display));
        frame->addView(new StatusBar(CRect(0, kHeight + 5, kWidth, kHeight + 25), *display));
        playHead = new PlayHead(r);
        frame->addView(playHead);
        display->showStrip(0);
        window().paintAll();
    }
    ~Group() {
        frame->close();
        RunLoop::setCurrent(nullptr);
    }
    OffscreenPlatformFrame& window() { return *frame->getOffscreen(); }
};

const char* const kModeNames[] = {"PLAIN", "WAVO", "BSP", "RG3"};

// The display with handles and play head over it, repainted after it was marked dirty.
void BM_WaveformRepaint(benchmark::State& state) {
    const auto mode = static_cast<int32_t>(state.range(0));
    Group group(mode, state.range(1) != 0);
    for (auto _ : state) {
        group.display->invalid();
        if (group.window().paintDirty() == 0)
            state.SkipWithError("nothing was painted");
    }
    state.SetLabel(std::string(kModeNames[mode]) + (state.range(1) ? ", loop on" : ", loop off"));
}
BENCHMARK(BM_WaveformRepaint)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

// One notch in, one notch out, through the frame's wheel dispatch (two notches per round).
void BM_WaveformWheelNotchPair(benchmark::State& state) {
    Group group(3, false);
    const CPoint where(kWidth / 2, kHeight / 2);
    for (auto _ : state) {
        if (!group.window().wheel(where, 1) || !group.window().wheel(where, -1))
            state.SkipWithError("wheel not taken");
    }
    benchmark::DoNotOptimize(group.editor.plug.calls);
}
BENCHMARK(BM_WaveformWheelNotchPair)->Unit(benchmark::kMicrosecond);

// A "playhead" timer tick: a new position and the repaint of the old and the new line with
// the waveform under them.
void BM_PlayHeadTickRepaint(benchmark::State& state) {
    const auto mode = static_cast<int32_t>(state.range(0));
    Group group(mode, false);
    int tick = 0;
    for (auto _ : state) {
        // Back and forth over the middle of the view, one step at a time as a playing
        // sample moves: each tick moves the line by at most one column.
        const int phase = tick++ % 1600;
        group.playHead->setPosition(0.1 + (phase < 800 ? phase : 1600 - phase) / 1000.0);
        const CRect dirty = group.window().dirtyBounds();
        if (dirty.getWidth() > 2 || group.window().paintDirty() == 0)
            state.SkipWithError("the tick did not repaint just its two lines");
    }
    state.SetLabel(kModeNames[mode]);
}
BENCHMARK(BM_PlayHeadTickRepaint)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// One move of a dragged start handle: clamp, report in its own edit, no repaint.
void BM_LoopHandleDragStep(benchmark::State& state) {
    Group group(3, false);
    if (group.window().mouseDown(CPoint(group.loopView->getHandle(LoopView::kStart).rect.left + 2, kHeight - 5),
                                 kLButton) != kMouseEventHandled)
        state.SkipWithError("press not taken");
    int step = 0;
    for (auto _ : state)
        group.window().mouseMoved(CPoint(20 + (step++ % 200), kHeight - 5));
    group.window().mouseUp(CPoint(20, kHeight - 5), kLButton);
    if (group.editor.listener.changes == 0)
        state.SkipWithError("the drag reported nothing");
}
BENCHMARK(BM_LoopHandleDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
