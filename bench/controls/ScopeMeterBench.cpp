// What one 10 ms timer tick of scope and meter data costs the editor window: the master
// scope's latest block, the 16 strip scopes' columns and the two master meters are updated
// as the controller does, and only what they dirtied is painted. The counters give the
// painted area (the sum of the dirty region's rectangles) against the whole 932 x 576
// window; the full-window repaint is measured alongside for comparison, and a tick of
// silence into views that already show silence (what an idle editor gets 100 times a second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "controls/Oscilloscope.h"
#include "controls/Vumeter.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"

using namespace VSTGUI;

namespace {

constexpr int kTickSamples = 441;  // 10 ms at 44100 Hz
constexpr double kWindowArea = 932.0 * 576.0;

// A frame that adds up the area of every rectangle it is asked to paint.
class MeasuringFrame : public CFrame {
public:
    using CFrame::CFrame;
    void platformDrawRect(cairo_t* context, const CRect& dirty) override {
        paintedArea += dirty.getWidth() * dirty.getHeight();
        CFrame::platformDrawRect(context, dirty);
    }
    double paintedArea = 0;

protected:
    ~MeasuringFrame() override = default;
};

// The editor window's scopes and meters where the editor puts them, on a plain panel.
struct MeterWindow {
    ManualRunLoop runLoop;
    MeasuringFrame* frame;
    skinthunder::Oscilloscope* master;
    std::vector<skinthunder::Oscilloscope*> strips;
    skinthunder::Vumeter* left;
    skinthunder::Vumeter* right;
    std::vector<int8_t> bytes;
    int tick = 0;

    MeterWindow() {
        RunLoop::setCurrent(&runLoop);
        frame = new MeasuringFrame(CRect(0, 0, 932, 576));
        frame->setBackgroundColor(CColor(33, 33, 33, 255));
        frame->open();
        const CColor accent(28, 172, 245, 255);
        master = new skinthunder::Oscilloscope(CRect(160, 42, 422, 82));
        master->setMode(1.0f);
        master->setTraceColor(accent);
        frame->addView(master);
        left = new skinthunder::Vumeter(CRect(10, 94, 420, 104));
        right = new skinthunder::Vumeter(CRect(10, 104, 420, 114));
        left->setBarColor(accent);
        right->setBarColor(accent);
        frame->addView(left);
        frame->addView(right);
        for (int s = 0; s < 16; ++s) {
            // A mixer strip's scope: (6, 200)-(48, 228) inside strips 54 pixels apart.
            auto* scope = new skinthunder::Oscilloscope(CRect(6 + 54 * s, 200, 48 + 54 * s, 228));
            scope->setTraceColor(accent);
            frame->addView(scope);
            strips.push_back(scope);
        }
        bytes.resize(kTickSamples * 4);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<int8_t>(std::trunc(120 * std::sin(0.07 * static_cast<double>(i))));
        frame->getOffscreen()->paintAll();
        frame->paintedArea = 0;
    }
    ~MeterWindow() {
        frame->close();
        RunLoop::setCurrent(nullptr);
    }

    // One tick's worth of reports, with the level moving so that the meters change.
    void update() {
        const int8_t* data = bytes.data() + (tick % 3) * kTickSamples;
        master->addScopeData(data, kTickSamples);
        for (auto* scope : strips)
            scope->addScopeData(data, kTickSamples);
        const float peak = 0.2f + 0.7f * static_cast<float>((tick * 7) % 10) / 10.0f;
        left->addPeak(peak);
        right->addPeak(peak * 0.9f);
        ++tick;
    }
};

void BM_ScopeMeterTick(benchmark::State& state) {
    MeterWindow w;
    OffscreenPlatformFrame& window = *w.frame->getOffscreen();
    double rects = 0;
    for (auto _ : state) {
        w.update();
        rects += window.paintDirty();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["painted_px"] = w.frame->paintedArea / n;
    state.counters["window_share"] = w.frame->paintedArea / n / kWindowArea;
    state.counters["rects"] = rects / n;
}
BENCHMARK(BM_ScopeMeterTick)->Unit(benchmark::kMicrosecond);

// Silence after silence: the views' pictures stay, nothing is painted.
void BM_SilentScopeMeterTick(benchmark::State& state) {
    MeterWindow w;
    OffscreenPlatformFrame& window = *w.frame->getOffscreen();
    const std::vector<int8_t> silence(kTickSamples, 0);
    const auto silentTick = [&] {
        w.master->addScopeData(silence.data(), kTickSamples);
        for (auto* scope : w.strips)
            scope->addScopeData(silence.data(), kTickSamples);
        w.left->addPeak(0.0f);
        w.right->addPeak(0.0f);
    };
    for (int k = 0; k < 100; ++k) {  // a second of silence: the columns of sound have scrolled out
        silentTick();
        window.paintDirty();
    }
    w.frame->paintedArea = 0;
    double rects = 0;
    for (auto _ : state) {
        silentTick();
        rects += window.paintDirty();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["painted_px"] = w.frame->paintedArea / n;
    state.counters["rects"] = rects / n;
}
BENCHMARK(BM_SilentScopeMeterTick)->Unit(benchmark::kMicrosecond);

// The meters alone: a level change repaints the stretch between the bar's old and new ends.
void BM_MeterTick(benchmark::State& state) {
    MeterWindow w;
    OffscreenPlatformFrame& window = *w.frame->getOffscreen();
    int tick = 0;
    for (auto _ : state) {
        const float peak = 0.2f + 0.7f * static_cast<float>((tick++ * 7) % 10) / 10.0f;
        w.left->addPeak(peak);
        w.right->addPeak(peak * 0.9f);
        window.paintDirty();
    }
    state.counters["painted_px"] = w.frame->paintedArea / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MeterTick)->Unit(benchmark::kMicrosecond);

// For comparison: what the same window costs when all of it is repainted.
void BM_ScopeMeterFullRepaint(benchmark::State& state) {
    MeterWindow w;
    for (auto _ : state) {
        w.update();
        w.frame->getOffscreen()->paintAll();
    }
    state.counters["painted_px"] = w.frame->paintedArea / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScopeMeterFullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
