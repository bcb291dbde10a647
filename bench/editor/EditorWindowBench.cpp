// The editor's window: building it (open, a few thousand views, controls and the 16 effect
// views), drawing it whole at zoom 1 and 1.5, the 100 ms tick with nothing to redraw, and one
// host parameter change reaching its control (the knob marks itself for the next paint).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "editor/SkinthunderEditor.h"
#include "engine/ParameterIds.h"
#include "plugin/core/EditorToPlugin.h"
#include "plugin/core/ParameterTable.h"
#include "plugin/core/ParameterTarget.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CVSTGUITimer.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "tests/support/TempDir.h"

using namespace skinthunder;

namespace {

// A plug-in that answers the parameters' defaults and takes no command.
class DefaultsLink final : public EditorToPlugin {
public:
    double readParamNormalized(int32_t id) const override {
        const ParameterEntry* entry = ParameterTable::get().find(id);
        return entry ? entry->initialValue : 0.0;
    }
    void beginEdit(int32_t) override {}
    bool performEdit(int32_t, double) override { return true; }
    void endEdit(int32_t) override {}
    bool sendBinaryMessage(const char*, const void*, uint32_t) override { return false; }
    bool sendIntMessage(const char*, int64_t) override { return false; }
    std::string getHostName() const override { return {}; }
    void connectEditor(PluginToEditor&, ParameterTarget&) override {}
    void disconnectEditor() override {}
    void idle() override {}
};

struct Session {
    VSTGUI::ManualRunLoop runLoop;
    test::ScopedDataHome home;
    std::unique_ptr<SkinthunderEditor> editor;

    Session() {
        VSTGUI::RunLoop::setCurrent(&runLoop);
        editor = std::make_unique<SkinthunderEditor>(std::make_unique<DefaultsLink>());
    }
    ~Session() {
        editor->close();
        editor = nullptr;
        VSTGUI::RunLoop::setCurrent(nullptr);
    }
    bool open() { return editor->open(nullptr, VSTGUI::PlatformType::kOffscreen); }
    VSTGUI::OffscreenPlatformFrame& window() { return *editor->getFrame()->getOffscreen(); }
};

int countViews(const VSTGUI::CViewContainer& container) {
    int count = 0;
    for (uint32_t i = 0; i < container.getNbViews(); ++i) {
        ++count;
        if (auto* inner = dynamic_cast<VSTGUI::CViewContainer*>(container.getView(i)))
            count += countViews(*inner);
    }
    return count;
}

void BM_OpenWindow(benchmark::State& state) {
    Session session;
    int views = 0;
    for (auto _ : state) {
        session.open();
        state.PauseTiming();
        views = countViews(*session.editor->getFrame());
        session.editor->close();
        state.ResumeTiming();
    }
    state.counters["views"] = views;
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);

void BM_CloseWindow(benchmark::State& state) {
    Session session;
    for (auto _ : state) {
        state.PauseTiming();
        session.open();
        state.ResumeTiming();
        session.editor->close();
    }
}
BENCHMARK(BM_CloseWindow)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
    Session session;
    session.open();
    const double zoom = state.range(0) / 100.0;
    session.editor->getFrame()->setZoom(zoom);
    for (auto _ : state)
        session.window().paintAll();
    state.SetLabel("zoom " + std::to_string(state.range(0)) + " %");
}
BENCHMARK(BM_FullRedraw)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

// What the editor's view does every 100 ms with the window open and nothing changing: the
// editor's tick and the frame's idle, then the paint pass that finds nothing dirty.
void BM_IdleTick(benchmark::State& state) {
    Session session;
    session.open();
    session.window().paintAll();
    VSTGUI::CFrame* frame = session.editor->getFrame();
    for (auto _ : state) {
        session.editor->tick();
        frame->idle();
        benchmark::DoNotOptimize(session.window().paintDirty());
    }
}
BENCHMARK(BM_IdleTick);

// A host automating one parameter: the change reaches its knob, which marks itself dirty.
void BM_ParameterChangeToControl(benchmark::State& state) {
    Session session;
    session.open();
    float value = 0.f;
    for (auto _ : state) {
        value = value > 0.9f ? 0.f : value + 0.01f;
        deliverParameterChange(*session.editor, param::kVolume + 5, value);
    }
}
BENCHMARK(BM_ParameterChangeToControl);

}  // namespace

namespace {

// What the first window of a process pays once at zoom 1: decoding the background and the
// icons; their 1.5x and 2x images are only checked (their PNG headers read).
void BM_LoadWindowImages(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* stem : {"background", "load_icon", "save_icon"}) {
            VSTGUI::SharedPointer<MyBitmap> bitmap(loadBitmap(std::string(stem) + ".png"), true);
            bitmap->addScaledImage(std::string(stem) + "_x1.5.png");
            bitmap->addScaledImage(std::string(stem) + "_x2.png");
            benchmark::DoNotOptimize(bitmap->getSurface(1.0));
        }
    }
}
BENCHMARK(BM_LoadWindowImages)->Unit(benchmark::kMillisecond);

// For comparison: the same with every scale decoded, as the first draws at zoom 1.5 and 2 do.
void BM_LoadWindowImagesAllScales(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* stem : {"background", "load_icon", "save_icon"}) {
            VSTGUI::SharedPointer<MyBitmap> bitmap(loadBitmap(std::string(stem) + ".png"), true);
            bitmap->addScaledImage(std::string(stem) + "_x1.5.png");
            bitmap->addScaledImage(std::string(stem) + "_x2.png");
            for (const double scale : {1.0, 1.5, 2.0})
                benchmark::DoNotOptimize(bitmap->getSurface(scale));
        }
    }
}
BENCHMARK(BM_LoadWindowImagesAllScales)->Unit(benchmark::kMillisecond);

}  // namespace
