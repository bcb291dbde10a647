// skinthunder-vst2host: loads a VST2 plug-in without a window, plays a MIDI file into it and
// writes what comes out as a WAV file; or prints the plug-in's identity.

#include "tools/vst2host/Host.h"
#include "tools/vst2host/MidiFile.h"
#include "tools/vst2host/Module.h"
#include "tools/vst2host/Plugin.h"
#include "tools/vst2host/Render.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace skinthunder::vst2host;

// Printed to stdout for --help, and to stderr ahead of any argument error.
const char* const usage =
    "usage: skinthunder-vst2host <plugin.so> (--out <file.wav> | --info) [options]\n"
    "  --midi FILE     play a standard MIDI file (formats 0 and 1)\n"
    "  --seconds S     length of the render (default: the MIDI file's last event + 2, else 2)\n"
    "  --rate R        sample rate in Hz (default 44100)\n"
    "  --block LIST    block sizes used in turn, e.g. 512 or 64,17,1024 (default 512)\n"
    "  --tempo BPM     transport tempo (default 120)\n"
    "  --play          run the transport (otherwise it stands still)\n"
    "  --all-outputs   write every output channel (otherwise outputs 1 and 2)\n"
    "  --entry NAME    the entry's symbol (default VSTPluginMain, else main)\n"
    "  --info          print the plug-in's identity and exit\n";

// seconds stays -1 until --seconds is given, which main takes as a cue to derive the length from
// the MIDI file. An empty entry is handed to Module::load unchanged.
struct Arguments {
    std::string plugin;
    std::string out;
    std::string midi;
    std::string entry;
    double seconds = -1.0;
    double rate = 44100.0;
    std::vector<VstInt32> blocks{512};
    double tempo = 120.0;
    bool play = false;
    bool allOutputs = false;
    bool info = false;
};

// Prints the message to stderr and returns 1, so main can return it as the exit status.
int fail(const std::string& message) {
    std::fprintf(stderr, "skinthunder-vst2host: error: %s\n", message.c_str());
    return 1;
}

// Accepts only text that strtod consumes completely and that gives a finite value: "2.5" passes,
// while "", "12abc", "inf" and "nan" fail.
bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size() && std::isfinite(value);
}

// Parses a comma list for --block: "64,17,1024" gives three sizes. Fractions, negatives, sizes
// above 65536 and an empty item (as in ",64") fail. A list with no size above 0, such as "0,0" or
// an empty text, fails too. blocks is cleared first, so a later --block replaces an earlier one.
bool parseBlocks(const std::string& text, std::vector<VstInt32>& blocks) {
    blocks.clear();
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        double n = 0.0;
        if (!parseNumber(item, n) || n < 0.0 || n > 65536.0 || n != std::floor(n))
            return false;
        blocks.push_back(static_cast<VstInt32>(n));
    }
    for (VstInt32 n : blocks)
        if (n > 0)
            return true;
    return false;
}

bool parseArguments(int argc, char** argv, Arguments& args, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the next argument by advancing i, so a value is never read again as an option
        // or a plug-in path; gives null when argv ends.
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        double number = 0.0;
        // A repeated option overwrites the earlier value; a bad value stops the parse at once.
        if (arg == "--out" || arg == "--midi" || arg == "--entry" || arg == "--block") {
            const char* v = value();
            if (!v)
                return error = arg + " needs a value", false;
            if (arg == "--out")
                args.out = v;
            else if (arg == "--midi")
                args.midi = v;
            else if (arg == "--entry")
                args.entry = v;
            else if (!parseBlocks(v, args.blocks))
                return error = "--block needs whole numbers from 0 to 65536, one above 0", false;
        } else if (arg == "--seconds" || arg == "--rate" || arg == "--tempo") {
            const char* v = value();
            if (!v || !parseNumber(v, number))
                return error = arg + " needs a number", false;
            if (arg == "--seconds") {
                if (number <= 0.0 || number > 3600.0)
                    return error = "--seconds must be above 0 and at most 3600", false;
                args.seconds = number;
            } else if (arg == "--rate") {
                if (number < 8000.0 || number > 768000.0)
                    return error = "--rate must be between 8000 and 768000", false;
                args.rate = number;
            } else {
                if (number <= 0.0 || number > 999.0)
                    return error = "--tempo must be above 0 and at most 999", false;
                args.tempo = number;
            }
        } else if (arg == "--play") {
            args.play = true;
        } else if (arg == "--all-outputs") {
            args.allOutputs = true;
        } else if (arg == "--info") {
            args.info = true;
        } else if (arg == "--help" || arg == "-h") {
            // false with an empty error tells main to print the usage to stdout and exit 0. --help
            // wins only if no earlier argument has failed.
            return error.clear(), false;
        } else if (!arg.empty() && arg[0] == '-') {
            return error = "unknown option " + arg, false;
        } else if (args.plugin.empty()) {
            args.plugin = arg;
        } else {
            return error = "more than one plug-in given", false;
        }
    }
    if (args.plugin.empty())
        return error = "no plug-in given", false;
    // --info needs no output file; when both are given, main prints the identity and renders
    // nothing.
    if (args.out.empty() && !args.info)
        return error = "no output file given (--out)", false;
    return true;
}

// Most significant byte first, with non-printable bytes shown as '?': 0x41424344 reads "ABCD".
std::string fourCharacters(VstInt32 code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// main calls this only after plugin->open(). Fields come straight from the AEffect, and strings
// and numbers come from dispatch calls.
void printInfo(Plugin& plugin, const Module& module) {
    const AEffect& e = *plugin.effect();
    std::printf("entry: %s\n", module.entryName().c_str());
    std::printf("name: %s\n", plugin.textOf(effGetEffectName).c_str());
    std::printf("vendor: %s\n", plugin.textOf(effGetVendorString).c_str());
    std::printf("product: %s\n", plugin.textOf(effGetProductString).c_str());
    std::printf("vendor version: %ld\n", static_cast<long>(plugin.dispatch(effGetVendorVersion)));
    std::printf("unique id: %d (%s)\n", e.uniqueID, fourCharacters(e.uniqueID).c_str());
    std::printf("version: %d\n", e.version);
    std::printf("flags: 0x%x\n", static_cast<unsigned>(e.flags));
    std::printf("inputs: %d, outputs: %d, parameters: %d, programs: %d\n", e.numInputs, e.numOutputs, e.numParams,
                e.numPrograms);
    std::printf("category: %ld\n", static_cast<long>(plugin.dispatch(effGetPlugCategory)));
}

}  // namespace

int main(int argc, char** argv) {
    Arguments args;
    std::string error;
    if (!parseArguments(argc, argv, args, error)) {
        if (error.empty()) {
            std::fputs(usage, stdout);
            return 0;
        }
        std::fputs(usage, stderr);
        return fail(error);
    }

    std::vector<MidiFileEvent> midi;
    // The MIDI file is read before the plug-in is loaded, so a bad file fails without loading any
    // plug-in code.
    if (!args.midi.empty() && !readMidiFile(args.midi, midi, error))
        return fail(error);

    auto module = Module::load(args.plugin, error, args.entry);
    if (!module)
        return fail(error);
    Host host;
    auto plugin = Plugin::create(*module, host, error);
    if (!plugin)
        return fail(error);
    // Opened before --info so the identity queries see an opened plug-in. --info returns before
    // the output count is checked, so a plug-in without outputs can still be inspected.
    plugin->open();
    if (args.info) {
        printInfo(*plugin, *module);
        return 0;
    }
    if (plugin->effect()->numOutputs <= 0)
        return fail("the plug-in has no outputs");

    RenderOptions options;
    options.sampleRate = args.rate;
    options.blockSizes = args.blocks;
    options.tempo = args.tempo;
    options.playing = args.play;
    const double lastEvent = midi.empty() ? 0.0 : midi.back().seconds;
    // An explicit --seconds wins; otherwise the length is the last MIDI event plus 2 s, or 2 s
    // with no MIDI. A last event at 3.25 s at 44100 Hz gives 5.25 s, which is 231525 frames.
    const double seconds = args.seconds > 0.0 ? args.seconds : (midi.empty() ? 2.0 : lastEvent + 2.0);
    options.frames = static_cast<int64_t>(std::llround(seconds * args.rate));

    RenderResult rendered;
    // Events are converted at the render's own rate so that frame numbers line up;
    // announcedBlockSize stays at its default of 0.
    if (!render(*plugin, toFrames(midi, args.rate), options, rendered, error))
        return fail(error);
    // Keeps outputs 1 and 2; a plug-in with a single output keeps its one channel.
    if (!args.allOutputs)
        rendered.channels.resize(std::min<size_t>(rendered.channels.size(), 2));
    if (!writeWav(args.out, rendered.channels, args.rate, error))
        return fail(error);
    std::printf("%s: %s, %zu channels -> %s\n", plugin->textOf(effGetEffectName).c_str(), args.plugin.c_str(),
                rendered.channels.size(), args.out.c_str());
    return 0;
}
