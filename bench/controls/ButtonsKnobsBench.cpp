// Drawing cost of the buttons and knobs as the mixer shows them: 16 strips of knobs, pads,
// buttons and switches in a 932 x 576 window, redrawn whole, and the repaint of one knob's
// dirty region while it is dragged.
#include <benchmark/benchmark.h>

#include "controls/ArrowButton.h"
#include "controls/Button.h"
#include "controls/FolderButton.h"
#include "controls/Knob.h"
#include "controls/Knob2.h"
#include "controls/MuteButton.h"
#include "controls/PadButton.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"

using namespace VSTGUI;
using namespace skinthunder;

namespace {

// The 16 mixer strips' own controls at their places (the strip names, menus and scopes left
// out), and the master section's three knobs.
struct MixerWindow {
    // Owned by this struct and never deleted directly; the destructor's close is its only
    // teardown.
    CFrame* frame;
    // Set to the first knob made: strip 0's top knob (k = 0, s = 0, tag 0), the one left unipolar.
    Knob* firstVolume = nullptr;
    // Eleven per strip (header, three knobs, RND, pad, folder, two arrows, two mute/solo buttons),
    // so 16 x 11 = 176, plus the three master knobs: 179.
    int controls = 0;

    // Takes the zoom as a factor; the benchmark passes its argument divided by 100, so Arg(200)
    // gives 2.0.
    explicit MixerWindow(double zoom) {
        frame = new CFrame(CRect(0, 0, 932, 576));
        frame->setBackgroundColor(CColor(33, 33, 33, 255));
        frame->open();
        frame->setZoom(zoom);
        SharedPointer<CBitmap> noImage(new CBitmap("nobitmap"), true);
        // 864 pixels wide, just room for 16 strips of 54.
        auto* mixer = new CViewContainer(CRect(32, 220, 896, 596));
        mixer->setTransparency(true);
        for (int s = 0; s < 16; ++s) {
            auto* strip = new CViewContainer(CRect(54 * s, 0, 54 * s + 54, 376));
            // Only strip 3 is opaque and paints its grey background, so one pass draws both kinds
            // of strip.
            strip->setTransparency(s != 3);
            strip->setBackgroundColor(CColor(51, 51, 51, 255));
            auto* header = new Button(CRect(2, 0, 54, 16), nullptr, 16464 + s);
            header->setFilmstrip(noImage.get(), 2);
            strip->addView(header);
            for (int k = 0; k < 3; ++k) {
                // Knob rows are 43 pixels apart (tops at 24, 67 and 110); tag 16 * k + s gives 37
                // for k = 2 on strip 5.
                auto* knob = new Knob(CRect(10, 24 + 43 * k, 42, 56 + 43 * k), nullptr, 16 * k + s);
                knob->setBipolar(k > 0);
                // Values step through tenths: strip 9's third knob gets (9 + 2) % 10 = 1, so 0.1.
                knob->setValue(0.1f * static_cast<float>((s + k) % 10));
                strip->addView(knob);
                if (!firstVolume)
                    firstVolume = knob;
            }
            auto* rnd = new Button(CRect(12, 154, 40, 168), nullptr, 16416 + s);
            rnd->setFilmstrip(noImage.get(), 2);
            rnd->setText("RND");
            rnd->setFont(kNormalFontSmaller);
            strip->addView(rnd);
            auto* pad = new PadButton(CRect(2, 254, 50, 302), nullptr, 16400 + s);
            // Lit on strips 0, 3, 6, 9, 12 and 15.
            pad->setValue(s % 3 == 0 ? 1.f : 0.f);
            strip->addView(pad);
            strip->addView(new FolderButton(CRect(18, 306, 36, 320), nullptr, 16384 + s));
            strip->addView(new ArrowButton(CRect(4, 298, 16, 330), nullptr, 16432 + s));
            auto* next = new ArrowButton(CRect(38, 298, 50, 330), nullptr, 16448 + s);
            next->setDirection(ArrowButton::kRight);
            strip->addView(next);
            for (int i = 0; i < 2; ++i) {
                // Tags 80 + s for the M button and 96 + s for the S one.
                auto* button = new MuteButton(CRect(8 + 20 * i, 328, 24 + 20 * i, 344), nullptr, 80 + 16 * i + s);
                button->setTexts(i ? "S" : "M", i ? "S" : "M");
                // M is on where s % 4 is 0 and S where it is 1; strips 2 and 3 of each four show
                // both off.
                button->setValue(s % 4 == i ? 1.f : 0.f);
                strip->addView(button);
            }
            mixer->addView(strip);
            controls += 11;
        }
        frame->addView(mixer);
        for (int k = 0; k < 3; ++k) {
            // Added to the frame itself, outside the mixer container, with tags 176 to 178.
            auto* knob = new Knob2(CRect(52 + 40 * k, 56, 88 + 40 * k, 92), nullptr, 176 + k);
            knob->hideValueText();
            knob->setValue(0.5f);
            frame->addView(knob);
            ++controls;
        }
        // Painted once here so each benchmark starts from a fully drawn window.
        frame->getOffscreen()->paintAll();
    }
    ~MixerWindow() { frame->close(); }
};

void BM_MixerControlsFullRedraw(benchmark::State& state) {
    MixerWindow window(static_cast<double>(state.range(0)) / 100.0);
    for (auto _ : state) {
        // Marking the whole frame invalid makes the following paintDirty redraw every control.
        window.frame->invalid();
        benchmark::DoNotOptimize(window.frame->getOffscreen()->paintDirty());
    }
    state.counters["controls"] = window.controls;
}
BENCHMARK(BM_MixerControlsFullRedraw)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// One drag step of a mixer knob: its new value and the repaint of its own rectangle only.
void BM_KnobDragRepaintsItsOwnRectangle(benchmark::State& state) {
    MixerWindow window(1.0);
    OffscreenPlatformFrame* platform = window.frame->getOffscreen();
    // The knob's size is relative to its strip; converted to frame coordinates it becomes (42,
    // 244)-(74, 276), centre (58, 260).
    CRect knob = window.firstVolume->getViewSize();
    window.firstVolume->localToFrame(knob);
    const CPoint centre = knob.getCenter();
    platform->mouseDown(centre, kLButton);
    double y = centre.y;
    double step = -1;
    double dirtyArea = 0;
    for (auto _ : state) {
        // The pointer moves one pixel per iteration and turns back once it passes 120 pixels from
        // the centre, so it swings between about centre ± 121.
        if (y < centre.y - 120 || y > centre.y + 120)
            step = -step;
        y += step;
        platform->mouseMoved(CPoint(centre.x, y));
        // Read before paintDirty, so it is the region that this move dirtied; the counter keeps
        // only the last iteration's value.
        dirtyArea = platform->dirtyBounds().getWidth() * platform->dirtyBounds().getHeight();
        benchmark::DoNotOptimize(platform->paintDirty());
    }
    platform->mouseUp(CPoint(centre.x, y), kLButton);
    state.counters["dirty_px"] = dirtyArea;
}
BENCHMARK(BM_KnobDragRepaintsItsOwnRectangle)->Unit(benchmark::kMicrosecond);

}  // namespace
