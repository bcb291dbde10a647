#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tools/support/ScratchDataHome.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

namespace skinthunder::reference {

// The rendered audio of every output bus: buses[bus][channel][frame].
using RenderedBuses = std::vector<std::vector<std::vector<float>>>;

// One plug-in instance in the headless host, set up the way a host and the editor would
// drive it: host parameter changes and notes placed at frames of the next block, the
// editor's messages (sample files, note assignments, step patterns) and the transport.
// The instance runs at 44100 Hz in blocks of kBlockFrames with an empty settings folder
// of its own, so nothing of the user's (settings, start-up preset) reaches the render.
class Session {
public:
    static constexpr double kSampleRate = 44100.0;
    static constexpr int kBlockFrames = 256;

    // Loads the bundle; false with a reason in `error` when it cannot be loaded or prepared.
    bool open(const std::string& bundle, std::string& error);

    // For the next block. `velocity` is the host's 0..1 value.
    void parameter(int id, double value, int offset = 0);
    void noteOn(int note, float velocity, int offset = 0);
    void noteOff(int note, int offset = 0);
    vst3host::Transport& transport() { return instance->transport(); }

    // The editor's commands, delivered at once; false when the plug-in refused them.
    bool loadSample(int strip, const std::string& path);
    bool assignNote(int note, int strip);
    bool stepPattern(int strip, int stepCount, std::initializer_list<int> stepsOn);
    // A pad played in the editor ("PlaySound"): the strip sounds from the next block.
    bool playPad(int strip);
    // The sample browser's preview of a file ("samplepreview").
    bool previewFile(const std::string& path);

    // A file in the session's scratch folder.
    std::string file(const std::string& name) const { return dataHome->file(name); }

    // Processes one block and appends every bus's output to `out`; then lets the host's
    // timers run for the block's duration, as the host's main thread would.
    bool processBlock(RenderedBuses& out);

private:
    bool sendBinary(const char* command, const void* bytes, uint32_t size);

    std::unique_ptr<tools::ScratchDataHome> dataHome;
    vst3host::HostContext context;
    std::unique_ptr<vst3host::Module> module;
    std::unique_ptr<vst3host::PluginInstance> instance;
};

}  // namespace skinthunder::reference
