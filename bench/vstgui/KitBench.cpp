// Drawing cost of the kit on the offscreen frame: a whole 932 x 576 window of many controls,
// the repaint of one small control's dirty region in that window, and of 17 small regions far
// apart (where the editor's scopes sit) painted as the repaint plan paints them and, for
// comparison, as the one box around them.
#include "platform/vstgui/CCheckBox.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/CTextLabel.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace VSTGUI;

namespace {

// A knob as the editor draws one: track arc, value arc, pointer line.
class KnobLike : public CControl {
public:
    using CControl::CControl;
    void draw(CDrawContext* c) override {
        const CRect& r = getViewSize();
        CRect arc = r;
        arc.inset(3, 3);
        c->setDrawMode(kAntiAliasing | kNonIntegralMode);
        c->setLineWidth(3);
        c->setFrameColor(CColor(60, 60, 60, 255));
        c->drawArc(arc, 135, 405, kDrawStroked);
        c->setFrameColor(CColor(28, 172, 245, 255));
        c->drawArc(arc, 135, 135 + 270 * getValue(), kDrawStroked);
        c->setLineWidth(2);
        c->drawLine(r.getCenter(), CPoint(r.getCenter().x, r.top + 6));
    }
};

// The main window's worth of views: 16 strips of knobs, pads, labels, boxes and menus.
struct Window {
    CFrame* frame;
    KnobLike* oneKnob = nullptr;
    int views = 0;

    explicit Window(double zoom) {
        frame = new CFrame(CRect(0, 0, 932, 576));
        frame->setBackgroundColor(CColor(33, 33, 33, 255));
        frame->open();
        frame->setZoom(zoom);
        for (int s = 0; s < 16; ++s) {
            auto* strip = new CViewContainer(CRect(10 + s * 54, 150, 64 + s * 54, 526));
            strip->setBackgroundColor(CColor(44, 44, 44, 255));
            auto* name = new CTextLabel(CRect(2, 0, 52, 16), "KICK " + std::to_string(s + 1));
            name->setTransparency(true);
            strip->addView(name);
            for (int k = 0; k < 6; ++k) {
                auto* knob = new KnobLike(CRect(10, 20 + k * 44, 44, 54 + k * 44), nullptr, k);
                knob->setValue(0.1f * static_cast<float>(k + s % 4));
                strip->addView(knob);
                if (!oneKnob)
                    oneKnob = knob;
                ++views;
            }
            auto* box = new CCheckBox(CRect(21, 290, 35, 304), nullptr, -1, "", nullptr, CCheckBox::kDrawCrossBox);
            box->setValue(s % 2 ? 1.f : 0.f);
            strip->addView(box);
            auto* menu = new COptionMenu(CRect(2, 310, 52, 328), nullptr, 112 + s);
            for (int o = 1; o <= 16; ++o)
                menu->addEntry("OUT" + std::to_string(o));
            menu->setCurrent(s);
            strip->addView(menu);
            auto* pad = new CTextLabel(CRect(4, 334, 50, 372), "PAD");
            pad->setBackColor(CColor(28, 172, 245, 120));
            strip->addView(pad);
            frame->addView(strip);
            views += 5;
        }
        for (int i = 0; i < 24; ++i) {
            auto* label =
                new CTextLabel(CRect(10 + (i % 8) * 110, 10 + (i / 8) * 40, 110 + (i % 8) * 110, 40 + (i / 8) * 40),
                               "Caption " + std::to_string(i));
            label->setBackColor(CColor(50, 50, 50, 255));
            frame->addView(label);
            ++views;
        }
        frame->getOffscreen()->paintAll();
    }
    ~Window() { frame->close(); }
};

void BM_FullWindowRedraw(benchmark::State& state) {
    Window window(static_cast<double>(state.range(0)) / 100.0);
    for (auto _ : state) {
        window.frame->invalid();
        benchmark::DoNotOptimize(window.frame->getOffscreen()->paintDirty());
    }
    state.counters["views"] = window.views;
}
BENCHMARK(BM_FullWindowRedraw)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_OneKnobDirtyRegion(benchmark::State& state) {
    Window window(1.0);
    float value = 0;
    for (auto _ : state) {
        value = value > 0.9f ? 0 : value + 0.01f;
        window.oneKnob->setValue(value);
        window.oneKnob->setDirty();
        benchmark::DoNotOptimize(window.frame->getOffscreen()->paintDirty());
    }
}
BENCHMARK(BM_OneKnobDirtyRegion)->Unit(benchmark::kMicrosecond);

// The 16 strip scopes along the strips and the master scope above them: 42 x 28 and 262 x 40.
void invalidateScopes(Window& window) {
    for (int s = 0; s < 16; ++s)
        window.frame->invalidRect(CRect(16 + s * 54, 176, 58 + s * 54, 204));
    window.frame->invalidRect(CRect(160, 42, 422, 82));
}

void BM_ScatteredRegionsAsPlanned(benchmark::State& state) {
    Window window(1.0);
    int rects = 0;
    for (auto _ : state) {
        invalidateScopes(window);
        rects = window.frame->getOffscreen()->paintDirty();
    }
    state.counters["rects"] = rects;
}
BENCHMARK(BM_ScatteredRegionsAsPlanned)->Unit(benchmark::kMicrosecond);

void BM_ScatteredRegionsAsTheirBox(benchmark::State& state) {
    Window window(1.0);
    for (auto _ : state) {
        window.frame->invalidRect(CRect(16, 42, 868, 204));
        benchmark::DoNotOptimize(window.frame->getOffscreen()->paintDirty());
    }
}
BENCHMARK(BM_ScatteredRegionsAsTheirBox)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameNothingDirty(benchmark::State& state) {
    Window window(1.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(window.frame->getOffscreen()->paintDirty());
}
BENCHMARK(BM_IdleFrameNothingDirty)->Unit(benchmark::kNanosecond);

// A text measured before (the kit keeps what it measured).
void BM_StringWidth(benchmark::State& state) {
    const std::string text = "SAMPLE PREVIEW VOLUME : ";
    for (auto _ : state)
        benchmark::DoNotOptimize(kNormalFont->getStringWidth(text));
}
BENCHMARK(BM_StringWidth)->Unit(benchmark::kMicrosecond);

// A text measured for the first time (pango lays it out).
void BM_StringWidthFirstTime(benchmark::State& state) {
    std::string text = "SAMPLE PREVIEW VOLUME ";
    const size_t stem = text.size();
    unsigned serial = 0;
    for (auto _ : state) {
        text.resize(stem);
        text += std::to_string(serial++);
        benchmark::DoNotOptimize(kNormalFont->getStringWidth(text));
    }
}
BENCHMARK(BM_StringWidthFirstTime)->Unit(benchmark::kMicrosecond);

}  // namespace
