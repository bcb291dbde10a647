// Drawing the 16 sample rows' step strips (640 x 20 each, 16 steps, some on, one playing),
// and what one timer tick of play-mark moves costs: only the old and new marked cells of
// each strip are repainted.
#include <benchmark/benchmark.h>

#include <vector>

#include "controls/SequencerStrip.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"

using namespace VSTGUI;

namespace {

struct RowsWindow {
    ManualRunLoop runLoop;
    CFrame* frame;
    std::vector<skinthunder::SequencerStrip*> strips;

    RowsWindow() {
        RunLoop::setCurrent(&runLoop);
        frame = new CFrame(CRect(0, 0, 932, 576));
        frame->setBackgroundColor(CColor(33, 33, 33, 255));
        frame->open();
        auto* rows = new CViewContainer(CRect(0, 200, 932, 520));
        rows->setBackgroundColor(CColor(40, 40, 40, 255));
        for (int s = 0; s < 16; ++s) {
            // Strips are 640 x 20 and stacked 20 pixels apart inside the rows panel: 16 x 20 =
            // 320, the panel's full height.
            auto* strip = new skinthunder::SequencerStrip(CRect(140, 20 * s, 780, 20 * s + 20), nullptr, s, 16);
            for (int i = 0; i < 16; ++i)
                strip->setStep(i, (i + s) % 3 == 0);
            strip->setSongPosition(1.0);
            rows->addView(strip);
            strips.push_back(strip);
        }
        frame->addView(rows);
        // One full paint first, so the loops repaint only what they dirty.
        frame->getOffscreen()->paintAll();
    }
    ~RowsWindow() {
        frame->close();
        RunLoop::setCurrent(nullptr);
    }
};

void BM_StepStripsDraw(benchmark::State& state) {
    RowsWindow w;
    OffscreenPlatformFrame& window = *w.frame->getOffscreen();
    for (auto _ : state) {
        for (auto* strip : w.strips)
            strip->invalid();
        window.paintDirty();
    }
    state.counters["strips"] = static_cast<double>(w.strips.size());
}
BENCHMARK(BM_StepStripsDraw)->Unit(benchmark::kMicrosecond);

void BM_StepStripsPlayTick(benchmark::State& state) {
    RowsWindow w;
    OffscreenPlatformFrame& window = *w.frame->getOffscreen();
    double beats = 0;
    double rects = 0;
    for (auto _ : state) {
        // Starts from 0.25 against the 1.0 set at build time, then advances a quarter beat per
        // iteration.
        beats += 0.25;  // one step per tick, the busiest case
        for (auto* strip : w.strips)
            strip->setSongPosition(beats);
        // paintDirty's result is summed and divided by the iteration count to give the mean per
        // tick.
        rects += window.paintDirty();
    }
    state.counters["rects"] = rects / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StepStripsPlayTick)->Unit(benchmark::kMicrosecond);

}  // namespace
