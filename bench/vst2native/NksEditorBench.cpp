// Cost of the native effect's editor on the host's idle call, in-process on an offscreen
// window: an idle call with nothing pending, one after a block of the kit playing (scopes,
// meters, pads, play head), and one after a state restore (every control brought up to date).

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "vst2/NksEditorView.h"
#include "tests/support/TempDir.h"
#include "tools/vst2host/Host.h"
#include "vst2/Vellumkit3.h"

namespace {

using skinthunder::nks::Vellumkit3;

constexpr VstInt32 kBlock = 256;

struct OpenEditor {
    OpenEditor() : effect(new Vellumkit3(&skinthunder::vst2host::Host::callback)) {
        host.attach(effect->getAeffect());
        dispatch(effSetBlockSize, 0, kBlock);
        dispatch(effMainsChanged, 0, 1);
        auto* view = dynamic_cast<skinthunder::nks::NksEditorView*>(effect->getEditor());
        view->open(nullptr, VSTGUI::PlatformType::kOffscreen);
        for (auto& channel : outputs)
            channel.assign(kBlock, 0.0f);
        for (size_t c = 0; c < outputs.size(); ++c)
            pointers[c] = outputs[c].data();
        dispatch(effEditIdle);
    }
    ~OpenEditor() { dispatch(effClose); }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr) {
        AEffect* e = effect->getAeffect();
        return e->dispatcher(e, opcode, index, value, ptr, 0.0f);
    }
    void process() { effect->getAeffect()->processReplacing(effect->getAeffect(), nullptr, pointers.data(), kBlock); }

    skinthunder::test::ScopedDataHome home;
    skinthunder::vst2host::Host host;
    Vellumkit3* effect;
    std::array<std::vector<float>, 32> outputs;
    std::array<float*, 32> pointers{};
};

void BM_NksEditor_IdleNothingPending(benchmark::State& state) {
    OpenEditor e;
    for (auto _ : state)
        e.dispatch(effEditIdle);
}
BENCHMARK(BM_NksEditor_IdleNothingPending)->Unit(benchmark::kMicrosecond);

// The kit playing: each iteration renders one block (not timed) and idles the editor. The kit
// is retriggered every 12 blocks, so all its sounds play in every block (scopes, meters, pads).
void BM_NksEditor_IdleAfterABlockOfTheKit(benchmark::State& state) {
    OpenEditor e;
    VstMidiEvent events[16]{};
    std::array<uint8_t, sizeof(VstEvents) + 16 * sizeof(VstEvent*)> listBytes{};
    auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
    list->numEvents = 16;
    for (int i = 0; i < 16; ++i) {
        events[i].type = kVstMidiType;
        events[i].byteSize = sizeof(VstMidiEvent);
        events[i].deltaFrames = i * 4;
        events[i].midiData[0] = static_cast<char>(0x90);
        events[i].midiData[1] = static_cast<char>(36 + i);
        events[i].midiData[2] = 100;
        list->events[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
    int64_t block = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (block++ % 12 == 0)
            e.dispatch(effProcessEvents, 0, 0, list);
        e.process();
        state.ResumeTiming();
        e.dispatch(effEditIdle);
    }
}
BENCHMARK(BM_NksEditor_IdleAfterABlockOfTheKit)->Unit(benchmark::kMicrosecond);

// A restored state: the idle call brings all 1184 parameters to the window.
void BM_NksEditor_IdleAfterAStateRestore(benchmark::State& state) {
    OpenEditor e;
    e.dispatch(effMainsChanged, 0, 0);
    void* data = nullptr;
    const VstIntPtr size = e.dispatch(effGetChunk, 0, 0, &data);
    const std::vector<uint8_t> chunk(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    for (auto _ : state) {
        state.PauseTiming();
        e.dispatch(effSetChunk, 0, size, const_cast<uint8_t*>(chunk.data()));
        state.ResumeTiming();
        e.dispatch(effEditIdle);
    }
}
BENCHMARK(BM_NksEditor_IdleAfterAStateRestore)->Unit(benchmark::kMicrosecond);

}  // namespace
