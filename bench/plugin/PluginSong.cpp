// skinthunder_plugin_song: what one plug-in instance costs a host, measured in a process of
// its own (so start-up pays every page fault and every table built once per process).
//
//   skinthunder_plugin_song <bundle.vst3> startup
//       loads the module, creates one instance (processor and controller, connected, the
//       controller given the processor's state), prepares it for 44100 Hz in 256-frame
//       blocks with 16 stereo outputs and processes one block; prints the CPU time and the
//       peak resident memory of the process up to then.
//   skinthunder_plugin_song <bundle.vst3> song [direct|resampler] [seconds]
//       the same start-up, then a 16-instrument kit (generated files at 44100 Hz, mono and
//       stereo) on bus 1 and a song of `seconds` (default 300) in which every strip is hit
//       twice a second, alternating between two notes; each hit plays its 0.7-second sound
//       to the end, so about 22 voices overlap (never more than 23). The strips read their
//       samples directly or through the resampler (the default) at the files' own rate.
//       Prints the CPU time of the process calls per voice-frame, the CPU time of the
//       whole process and its peak resident memory.
//
// Every hit's voice plays exactly kSoundFrames frames (it is released at its end point and
// stops at its last frame), so the voice-frames are counted from the schedule.
// scripts/bench-song.sh runs this program against two bundles in interleaved rounds.

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "plugin/core/MessageProtocol.h"
#include "plugin/vst3/Vst3Messages.h"
#include "tools/support/GeneratedSounds.h"
#include "tools/support/ScratchDataHome.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace {

using namespace Steinberg;
using namespace skinthunder;

constexpr double kRate = 44100.0;
constexpr int32 kBlock = 256;
constexpr int kStrips = 16;
constexpr int kPeriodFrames = 22050;     // every strip is hit twice a second
constexpr int kSoundFrames = 30870;      // 1.4 periods: each strip sounds 1.4 voices on average
constexpr int kFirstSecondNote = 60;     // notes 60..75 play strips 1..16 as well
// The host's main thread runs the processor's timer between runs of this many blocks (its
// scope rings hold 64); the process calls of a run are timed together.
constexpr int kTimerBlocks = 16;

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + 1e-6 * (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double peakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + 1e-9 * now.tv_nsec;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "skinthunder_plugin_song: %s\n", message.c_str());
    return 1;
}

// The kit: strip s plays a decaying tone in noise, stereo on even strips, each its own.
void writeKit(const tools::ScratchDataHome& home, std::vector<std::string>& paths) {
    for (int s = 0; s < kStrips; ++s) {
        const std::string path = home.file("kit" + std::to_string(s) + ".wav");
        const int channels = s % 2 == 0 ? 2 : 1;
        uint32_t noise = 12345u + static_cast<uint32_t>(s);
        const double decay = 3.0 + s * 0.5;
        const double tone = 2.0 * M_PI * (60.0 + 40.0 * s) / kRate;
        tools::writeFloatWav(path, channels, static_cast<int>(kRate), kSoundFrames, [&](int frame, int channel) {
            noise = noise * 1664525u + 1013904223u;
            const double white = (noise >> 8) / double(1 << 24) * 2.0 - 1.0;
            const double envelope = std::exp(-decay * frame / kRate);
            return static_cast<float>(envelope * (0.5 * std::sin(tone * frame + channel) + 0.3 * white));
        });
        paths.push_back(path);
    }
}

struct Instance {
    vst3host::HostContext context;
    std::unique_ptr<vst3host::Module> module;
    std::unique_ptr<vst3host::PluginInstance> plugin;
    IPtr<Vst::IConnectionPoint> processor;

    bool start(const std::string& bundle, std::string& error) {
        module = vst3host::Module::load(bundle, error, context.unknown());
        if (!module)
            return false;
        const vst3host::ClassInfo* audio = module->findClass(kVstAudioEffectClass);
        if (!audio)
            return error = "no audio module", false;
        plugin = vst3host::PluginInstance::create(*module, context, audio->cid.data(), error);
        if (!plugin)
            return false;
        vst3host::ProcessConfig config;
        config.sampleRate = kRate;
        config.maxBlockSize = kBlock;
        if (!plugin->prepare(config, error))
            return false;
        processor = FUnknownPtr<Vst::IConnectionPoint>(plugin->component());
        return plugin->process(kBlock) == kResultOk || (error = "process failed", false);
    }
};

int startup(const std::string& bundle) {
    tools::ScratchDataHome home;
    Instance instance;
    std::string error;
    if (!instance.start(bundle, error))
        return fail(error);
    std::printf("startup_cpu_ms %.2f\npeak_rss_mb %.2f\n", 1000.0 * processCpuSeconds(), peakResidentMB());
    return 0;
}

int song(const std::string& bundle, bool resampler, double seconds) {
    tools::ScratchDataHome home;
    Instance instance;
    std::string error;
    if (!instance.start(bundle, error))
        return fail(error);
    const double startupCpu = processCpuSeconds();

    std::vector<std::string> paths;
    writeKit(home, paths);
    auto& plugin = *instance.plugin;
    for (int s = 0; s < kStrips; ++s) {
        const std::vector<uint8_t> record = StripTextRecord{s, 0, paths[s]}.encode();
        sendBinaryMessage(instance.processor, instance.context.unknown(), command::kImportCustomWav, record.data(),
                          static_cast<uint32_t>(record.size()));
        const NoteAssignment assignment{kFirstSecondNote + s, s};
        sendBinaryMessage(instance.processor, instance.context.unknown(), command::kAssignNote, &assignment,
                          sizeof assignment);
    }
    auto& changes = plugin.inputParameterChanges();
    changes.addChange(209 + 15, 0, 0.0);  // strip 16 plays like the others: no loop,
    changes.addChange(289 + 15, 0, 0.0);  // drum mode
    for (int s = 0; s < kStrips; ++s)
        changes.addChange(static_cast<Vst::ParamID>(160 + s), 0, resampler ? 1.0 : 0.0);
    plugin.process(kBlock);
    instance.context.runLoop().pumpTimers(10.0);

    // Strip s is hit at frames s x P / 16 + k x P, alternating between its two notes.
    const int64_t songFrames = static_cast<int64_t>(seconds * kRate);
    int64_t voiceFrames = 0;
    for (int s = 0; s < kStrips; ++s)
        for (int64_t t = static_cast<int64_t>(s) * kPeriodFrames / kStrips; t < songFrames; t += kPeriodFrames)
            voiceFrames += std::min<int64_t>(kSoundFrames, songFrames - t);

    double processSeconds = 0.0;
    double runStart = threadCpuSeconds();
    int64_t blocks = 0;
    for (int64_t frame = 0; frame < songFrames; frame += kBlock, ++blocks) {
        const int32 count = static_cast<int32>(std::min<int64_t>(kBlock, songFrames - frame));
        for (int s = 0; s < kStrips; ++s) {
            const int64_t phase = static_cast<int64_t>(s) * kPeriodFrames / kStrips;
            if (frame + count <= phase)
                continue;
            // The first hit of this strip at or after `frame`.
            const int64_t k = (std::max<int64_t>(frame - phase, 0) + kPeriodFrames - 1) / kPeriodFrames;
            const int64_t hit = phase + k * kPeriodFrames;
            if (hit < frame + count) {
                const int note = (k % 2 == 0 ? 36 : kFirstSecondNote) + s;
                plugin.inputEvents().addNoteOn(static_cast<int32>(hit - frame), static_cast<int16>(note), 0.8f);
            }
        }
        plugin.process(count);
        if ((blocks + 1) % kTimerBlocks == 0 || frame + kBlock >= songFrames) {
            processSeconds += threadCpuSeconds() - runStart;
            instance.context.runLoop().pumpTimers(1000.0 * kTimerBlocks * kBlock / kRate);
            runStart = threadCpuSeconds();
        }
    }

    std::printf("reading %s\nseconds %.0f\nvoice_frames %lld\naverage_voices %.2f\n", resampler ? "resampler" : "direct",
                seconds, static_cast<long long>(voiceFrames), static_cast<double>(voiceFrames) / songFrames);
    std::printf("ns_per_voice_frame %.3f\nprocess_calls_s %.3f\nstartup_cpu_s %.3f\nwhole_process_cpu_s %.3f\n"
                "peak_rss_mb %.2f\n",
                1e9 * processSeconds / voiceFrames, processSeconds, startupCpu, processCpuSeconds(), peakResidentMB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return fail("usage: skinthunder_plugin_song <bundle.vst3> startup | song [direct|resampler] [seconds]");
    const std::string bundle = argv[1];
    const std::string mode = argv[2];
    if (mode == "startup")
        return startup(bundle);
    if (mode == "song") {
        const bool resampler = argc < 4 || std::strcmp(argv[3], "direct") != 0;
        const double seconds = argc >= 5 ? std::atof(argv[4]) : 300.0;
        if (!(seconds > 0.0))
            return fail("the song needs a length in seconds");
        return song(bundle, resampler, seconds);
    }
    return fail("unknown mode " + mode);
}
