// The sample browser in the editor's window (offscreen, zoom 1) over a Samples folder of 10,000
// sample files (10 folders x 10 sub-folders x 100 files):
// - BM_RedrawBrowser: the browser marked dirty and its area painted, with the 10 top folders
//   closed (10 rows) or every folder open (10,110 rows), at the top of the tree or scrolled to
//   its middle. The view draws only the rows its clip shows, so the long tree should cost
//   about what the short one does.
// - BM_TickWhileScanning: the editor's timer tick while a scan of the whole folder runs on its
//   own thread (a new scan starts, untimed, whenever one has ended). The tick attaches what the
//   scan has finished and never waits for the rest; "busyTicks" counts the ticks that met a
//   running scan.
// - BM_StopScanAtClose: what closing the window waits for while a scan runs (the scan stopped
//   and its thread joined).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "controls/VScrollBar.h"
#include "editor/SkinthunderEditor.h"
#include "editor/TreeView.h"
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

// A plug-in that answers the parameters' defaults, with the left tab on SAMPLES, and takes no
// command.
class SamplesPageLink final : public EditorToPlugin {
public:
    double readParamNormalized(int32_t id) const override {
        if (id == param::kLeftTab)
            return 1.0;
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

void touch(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        (void)::write(fd, "RIFF", 4);
        ::close(fd);
    }
}

// The editor open on its SAMPLES page over the generated Samples folder, its first scan done.
struct BrowserSession {
    VSTGUI::ManualRunLoop runLoop;
    test::ScopedDataHome home;
    std::unique_ptr<SkinthunderEditor> editor;
    bool ready = false;

    BrowserSession() {
        const std::string samples = home.settingsFolder() + "/Samples";
        ::mkdir((home.dataHome() + "/Marrowfeld").c_str(), 0700);
        ::mkdir(home.settingsFolder().c_str(), 0700);
        ::mkdir(samples.c_str(), 0700);
        for (int a = 0; a < 10; ++a) {
            const std::string top = samples + "/Pack " + std::to_string(a);
            ::mkdir(top.c_str(), 0700);
            for (int b = 0; b < 10; ++b) {
                const std::string sub = top + "/Kit " + std::to_string(b);
                ::mkdir(sub.c_str(), 0700);
                for (int f = 0; f < 100; ++f)
                    touch(sub + "/Hit " + std::to_string(f) + ".wav");
            }
        }
        VSTGUI::RunLoop::setCurrent(&runLoop);
        editor = std::make_unique<SkinthunderEditor>(std::make_unique<SamplesPageLink>());
        ready = editor->open(nullptr, VSTGUI::PlatformType::kOffscreen) && editor->sampleBrowserPanel().tree();
        if (ready)
            finishScan();
    }
    ~BrowserSession() {
        editor->close();
        editor = nullptr;
        VSTGUI::RunLoop::setCurrent(nullptr);
    }
    TreeView& tree() { return *editor->sampleBrowserPanel().tree(); }
    VSTGUI::OffscreenPlatformFrame& window() { return *editor->getFrame()->getOffscreen(); }
    void tick() { editor->notify(nullptr, VSTGUI::CVSTGUITimer::kMsgTimer); }
    void finishScan() {
        while (tree().model().busy()) {
            tick();
            ::usleep(1000);
        }
        window().paintAll();
    }
    // Opens or closes every folder below the root.
    void setAllOpen(bool open) {
        SampleBrowserModel& model = tree().model();
        for (const auto& pack : model.root().children()) {
            for (const auto& kit : pack->children())
                open ? model.expand(*kit) : model.collapse(*kit);
            open ? model.expand(*pack) : model.collapse(*pack);
        }
    }
    // Moves the tree by its scroll bar: 0 its top, 1 its end.
    void scrollTo(float position) {
        VScrollBar* bar = editor->sampleBrowserPanel().scrollBar();
        bar->setValue(position);
        tree().valueChanged(bar);
    }
};

BrowserSession& session() {
    static BrowserSession shared;
    return shared;
}

// Arguments: all folders open (0 or 1), scrolled to the middle (0 or 1).
void BM_RedrawBrowser(benchmark::State& state) {
    BrowserSession& s = session();
    if (!s.ready) {
        state.SkipWithError("the editor did not open on its sample browser");
        return;
    }
    s.setAllOpen(state.range(0) != 0);
    s.scrollTo(state.range(1) != 0 ? 0.5f : 0.f);
    s.window().paintAll();
    int painted = 0;
    for (auto _ : state) {
        s.tree().invalid();
        painted = s.window().paintDirty();
        benchmark::DoNotOptimize(painted);
    }
    state.counters["rows"] = static_cast<double>(s.tree().model().rows().size());
    state.counters["areas"] = painted;
    s.setAllOpen(false);
    s.scrollTo(0.f);
}
BENCHMARK(BM_RedrawBrowser)
    ->ArgNames({"open", "middle"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_TickWhileScanning(benchmark::State& state) {
    BrowserSession& s = session();
    if (!s.ready) {
        state.SkipWithError("the editor did not open on its sample browser");
        return;
    }
    int64_t busyTicks = 0, scans = 0;
    for (auto _ : state) {
        if (!s.tree().model().busy()) {
            state.PauseTiming();
            if (s.tree().rescanAllSamples())
                ++scans;
            state.ResumeTiming();
        }
        busyTicks += s.tree().model().busy();
        s.tick();
    }
    s.finishScan();
    state.counters["busyTicks"] = static_cast<double>(busyTicks);
    state.counters["scans"] = static_cast<double>(scans);
}
BENCHMARK(BM_TickWhileScanning)->Unit(benchmark::kMicrosecond);

// What closing the window waits for when a scan runs: the scan is asked to stop and its thread
// joined (each scan started, untimed, 2 ms before).
void BM_StopScanAtClose(benchmark::State& state) {
    BrowserSession& s = session();
    if (!s.ready) {
        state.SkipWithError("the editor did not open on its sample browser");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.tree().rescanAllSamples();
        ::usleep(2000);  // a whole scan takes tens of milliseconds (BM_ScanTenThousandFiles)
        state.ResumeTiming();
        s.tree().stopScan();
    }
    s.tree().rescanAllSamples();
    s.finishScan();
}
BENCHMARK(BM_StopScanAtClose)->Unit(benchmark::kMicrosecond);

}  // namespace
