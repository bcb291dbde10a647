// The effect slot view: drawing a full effect page (the DELAY page of the first slot, with
// its type menu, bypass box and tab row), switching a slot's type (what a type-menu choice
// costs: visibility, menus, registry), and building the sixteen views the editor makes when
// it opens (36 pages each).
#include <benchmark/benchmark.h>

#include <vector>

#include "controls/FxView.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "tests/controls/support/FakeEditor.h"

using namespace VSTGUI;

namespace {

struct FxWindow {
    ManualRunLoop runLoop;
    skinthunder::test::FakeEditor editor;
    CFrame* frame;
    skinthunder::FxView* fx;

    FxWindow() {
        RunLoop::setCurrent(&runLoop);
        editor.recordingPlugin.values[338] = 1.0;  // DELAY in slot 1 of strip 0
        editor.recordingPlugin.values[354] = 2 / 11.0;
        frame = new CFrame(CRect(0, 0, 452, 209));
        frame->setBackgroundColor(CColor(33, 33, 33, 255));
        frame->open();
        editor.editorFrame = frame;
        fx = new skinthunder::FxView(CRect(10, 10, 442, 199), editor, 0);
        frame->addView(fx);
        frame->getOffscreen()->paintAll();
    }
    ~FxWindow() {
        editor.editorFrame = nullptr;
        frame->close();
        RunLoop::setCurrent(nullptr);
    }
};

void BM_FxPageDraw(benchmark::State& state) {
    FxWindow w;
    OffscreenPlatformFrame& window = *w.frame->getOffscreen();
    for (auto _ : state) {
        w.fx->invalid();
        window.paintDirty();
    }
}
BENCHMARK(BM_FxPageDraw)->Unit(benchmark::kMicrosecond);

void BM_FxTypeSwitch(benchmark::State& state) {
    FxWindow w;
    COptionMenu* menu = w.fx->getTypeMenu(2);
    int32_t type = 0;
    for (auto _ : state) {
        type = type == 9 ? 10 : 9;  // PHASER and FLANGER in turn
        menu->setCurrent(type);
        w.editor.recordingPlugin.values[370] = type / 11.0;
        w.fx->valueChanged(menu);
        w.editor.listener.clear();  // the double's log would otherwise grow with every pass
        benchmark::DoNotOptimize(w.fx->getShownType(2));
    }
}
BENCHMARK(BM_FxTypeSwitch)->Unit(benchmark::kMicrosecond);

void BM_FxBuildSixteen(benchmark::State& state) {
    ManualRunLoop runLoop;
    RunLoop::setCurrent(&runLoop);
    skinthunder::test::FakeEditor editor;
    for (auto _ : state) {
        auto* page = new CViewContainer(CRect(0, 0, 432, 189));
        for (int32_t s = 0; s < 16; ++s)
            page->addView(new skinthunder::FxView(CRect(0, 0, 432, 189), editor, s));
        page->forget();
    }
    state.counters["pages"] = 16 * 36;
    RunLoop::setCurrent(nullptr);
}
BENCHMARK(BM_FxBuildSixteen)->Unit(benchmark::kMillisecond);

}  // namespace
