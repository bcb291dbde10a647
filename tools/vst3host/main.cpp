// skinthunder-vst3host: loads a VST3 bundle, plays notes into its audio module and writes what
// comes out as WAV files; in editor mode it also opens the plug-in's editor in an X11 window,
// drives it with pointer and key input through the X server and takes screenshots, while an
// audio thread processes in real time as a host's does (live mode: the same without the editor),
// and measures what the process costs.

#include "tools/vst3host/CpuProbe.h"
#include "tools/vst3host/EditorScript.h"
#include "tools/vst3host/EditorWindow.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/LiveAudio.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/Render.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace skinthunder::vst3host;

// Printed together with editorUsage: to stdout with exit status 0 for --help or -h, and to stderr
// just before the error message when parsing fails.
const char* const usage =
    "usage: skinthunder-vst3host <bundle.vst3 | module.so> --out <file.wav> [options]\n"
    "       skinthunder-vst3host <bundle.vst3 | module.so> --editor [steps] [--out <file.wav>] [options]\n"
    "       skinthunder-vst3host <bundle.vst3 | module.so> --live [steps] [options]\n"
    "  --seconds S     length of the render (default 2)\n"
    "  --rate R        sample rate in Hz (default 44100)\n"
    "  --block N       block size in samples (default 256), also of the audio thread\n"
    "  --tempo BPM     transport tempo (default 120)\n"
    "  --play          run the transport (otherwise it stands still)\n"
    "  --notes LIST    notes as t:note:vel:len,... (seconds, MIDI note, velocity 1-127, seconds)\n"
    "  --all-buses     also write output bus k (k >= 2) to <stem>-busk.wav\n";

// The parsed command line. The defaults match the usage text, and parseArguments is what fills it.
struct Arguments
{
	std::string bundle;
	std::string out;
	double seconds = 2.0;
	double rate = 44100.0;
	int block = 256;
	double tempo = 120.0;
	bool play = false;
	std::string notes;
	bool allBuses = false;
	bool editor = false;
	bool live = false;
	// Cleared by --no-audio. In editor or live mode no LiveAudio thread is then started, and the
	// script host gets a null audio pointer.
	bool audio = true;
	// Set by --drop-unautomatable-edits. main applies it to the instance right after creating it,
	// before prepare.
	bool dropUnautomatableEdits = false;
	EditorWindow::Options editorOptions;
	std::vector<EditorAction> editorActions;
};

// Returns 1 so that main can hand it straight back as its exit status.
int fail (const std::string& message)
{
	std::fprintf (stderr, "skinthunder-vst3host: error: %s\n", message.c_str ());
	return 1;
}

// Options may come in any order, and a later repeat overwrites an earlier one: "--rate 48000
// --rate 96000" leaves 96000. The first argument that does not start with '-' is the bundle. An
// empty error on false means help was asked for.
bool parseArguments (int argc, char** argv, Arguments& args, std::string& error)
{
	for (int i = 1; i < argc; ++i)
	{
		const std::string arg = argv[i];
		// Moves i past the value it takes, so the loop never reads that value as an argument of
		// its own. Gives null when the option is the last argument.
		const auto value = [&] () -> const char* {
			if (i + 1 >= argc)
				return nullptr;
			return argv[++i];
		};
		double number = 0.0;
		if (arg == "--out")
		{
			const char* v = value ();
			if (!v)
				return error = "--out needs a file name", false;
			args.out = v;
		}
		else if (arg == "--seconds" || arg == "--rate" || arg == "--block" || arg == "--tempo")
		{
			const char* v = value ();
			if (!v || !parseNumber (v, number))
				return error = arg + " needs a number", false;
			if (arg == "--seconds")
			{
				if (number <= 0.0)
					return error = "--seconds must be above 0", false;
				args.seconds = number;
			}
			else if (arg == "--rate")
			{
				if (number < 8000.0 || number > 768000.0)
					return error = "--rate must be between 8000 and 768000", false;
				args.rate = number;
			}
			else if (arg == "--block")
			{
				// The number is parsed as a double, so "256.0" is taken as 256 while "256.5" or
				// "0" is rejected.
				if (number < 1.0 || number > 65536.0 || number != std::floor (number))
					return error = "--block must be a whole number from 1 to 65536", false;
				args.block = static_cast<int> (number);
			}
			else
			{
				if (number <= 0.0 || number > 999.0)
					return error = "--tempo must be above 0 and at most 999", false;
				args.tempo = number;
			}
		}
		else if (arg == "--notes")
		{
			const char* v = value ();
			if (!v)
				return error = "--notes needs a list", false;
			args.notes = v;
		}
		else if (arg == "--play")
		{
			args.play = true;
		}
		else if (arg == "--all-buses")
		{
			args.allBuses = true;
		}
		else if (arg == "--editor")
		{
			args.editor = true;
		}
		else if (arg == "--live")
		{
			args.live = true;
		}
		else if (arg == "--no-audio")
		{
			args.audio = false;
		}
		else if (arg == "--no-frame-runloop")
		{
			args.editorOptions.offerRunLoop = false;
		}
		else if (arg == "--drop-unautomatable-edits")
		{
			args.dropUnautomatableEdits = true;
		}
		else if (arg == "--display")
		{
			const char* v = value ();
			if (!v)
				return error = "--display needs a display name", false;
			args.editorOptions.display = v;
		}
		else if (isEditorActionOption (arg))
		{
			// Actions that take no value get "" here. The null check below therefore fires only
			// when an option that needs a value is the last argument.
			const char* v = editorActionTakesValue (arg) ? value () : "";
			EditorAction action;
			if (!v)
				return error = arg + " needs a value", false;
			if (!parseEditorAction (arg, v, action, error))
				return false;
			args.editorActions.push_back (action);
		}
		else if (arg == "--help" || arg == "-h")
		{
			// An empty error tells main to print the usage to stdout and exit with 0.
			return error.clear (), false;
		}
		else if (!arg.empty () && arg[0] == '-')
		{
			return error = "unknown option " + arg, false;
		}
		else if (args.bundle.empty ())
		{
			args.bundle = arg;
		}
		else
		{
			return error = "more than one bundle given", false;
		}
	}
	if (args.bundle.empty ())
		return error = "no bundle given", false;
	// Checked after the loop because --editor or --live may follow the steps. With --live, a step
	// that needs no window passes while a window step fails. With neither flag, every step fails.
	for (const EditorAction& action : args.editorActions)
	{
		if (!args.editor && (needsWindow (action) || !args.live))
			return error = "window steps need --editor (the others --editor or --live)", false;
	}
	if (args.editor && args.live)
		return error = "--editor and --live exclude each other", false;
	// Only a plain render needs --out. In editor or live mode it is optional, and when it is given
	// a render follows the script.
	if (args.out.empty () && !args.editor && !args.live)
		return error = "no output file given (--out)", false;
	return true;
}

// Replaces the extension and inserts the bus number. For "out/take.wav" and bus 3 this gives
// "out/take-bus3.wav"; for "take" with no folder it gives "take-bus3.wav".
std::string busFileName (const std::string& out, int bus)
{
	const std::filesystem::path path (out);
	const std::filesystem::path stem = path.parent_path () / path.stem ();
	return stem.string () + "-bus" + std::to_string (bus) + ".wav";
}

// Opens the editor, telling how much CPU time the main thread spent on it: in the view's
// `attached` (the editor's `open`), and until the window's first paint when the plug-in's window
// publishes its paints.
std::unique_ptr<EditorWindow> openMeasured (PluginInstance& instance, RunLoop& loop,
                                            const EditorWindow::Options& options, std::string& error)
{
	const double start = threadCpuSeconds ();
	auto editor = EditorWindow::open (instance.controller (), loop, options, error);
	if (!editor)
		return nullptr;
	const double opened = threadCpuSeconds ();
	std::printf ("editor open: %.1f ms CPU of the main thread\n", 1000.0 * (opened - start));
	// Waits at most 3 seconds of wall time for the first paint and then returns the editor anyway,
	// without a second measurement.
	const auto deadline = std::chrono::steady_clock::now () + std::chrono::seconds (3);
	while (std::chrono::steady_clock::now () < deadline)
	{
		const EditorWindow::PaintStats stats = editor->paintStats ();
		// The window does not publish its paints, so there is nothing to wait for.
		if (!stats.known)
			break;
		if (stats.paints > 0)
		{
			std::printf ("editor open until its first paint: %.1f ms CPU of the main thread\n",
			             1000.0 * (threadCpuSeconds () - start));
			break;
		}
		editor->pump (1);
	}
	// Flushes so that the timing lines come out ahead of later output even when stdout is a pipe.
	std::fflush (stdout);
	return editor;
}

}  // namespace

int main (int argc, char** argv)
{
	Arguments args;
	std::string error;
	if (!parseArguments (argc, argv, args, error))
	{
		if (error.empty ())
		{
			std::fputs (usage, stdout);
			std::fputs (editorUsage, stdout);
			return 0;
		}
		std::fputs (usage, stderr);
		std::fputs (editorUsage, stderr);
		return fail (error);
	}

	RenderOptions options;
	options.seconds = args.seconds;
	// The note list is parsed before the module is loaded, so a bad list fails without touching
	// the plug-in.
	if (!parseNotes (args.notes, options.notes, error))
		return fail (error);

	HostContext context;
	auto module = Module::load (args.bundle, error, context.unknown ());
	if (!module)
		return fail (error);
	const ClassInfo* audioClass = module->findClass (kVstAudioEffectClass);
	if (!audioClass)
		return fail ("the module has no audio module class: " + args.bundle);

	// Set to 1 only when writing an extra bus fails. The instance, audio thread and editor in the
	// block below all end before main returns it.
	int result = 0;
	{
		auto instance = PluginInstance::create (*module, context, audioClass->cid.data (), error);
		if (!instance)
			return fail (error);
		// Called before prepare.
		if (args.dropUnautomatableEdits)
			instance->dropUnautomatableEdits ();
		ProcessConfig config;
		config.sampleRate = args.rate;
		config.maxBlockSize = args.block;
		if (!instance->prepare (config, error))
			return fail (error);
		// At least one output bus is needed, because bus 1 is always written to --out.
		if (instance->outputBusCount () == 0)
			return fail ("the plug-in has no audio output");
		// Set before the audio thread starts, so both live processing and the later render use
		// this tempo and play state.
		instance->transport ().tempo = args.tempo;
		instance->transport ().playing = args.play;

		// Declared outside the editor branch so the editor stays open through the render that may
		// follow the script.
		std::unique_ptr<EditorWindow> editor;
		if (args.editor || args.live)
		{
			std::unique_ptr<LiveAudio> audio;
			if (args.audio)
			{
				// The audio thread starts before the editor opens, so the open is measured while
				// processing is running.
				audio = std::make_unique<LiveAudio> (*instance);
				if (!audio->start (error))
					return fail (error);
			}
			if (args.editor)
			{
				editor = openMeasured (*instance, context.runLoop (), args.editorOptions, error);
				if (!editor)
					return fail (error);
				editor->pump (50);
			}
			// Null pointers stand for whichever parts were not started: the editor in live mode,
			// the audio with --no-audio.
			const ScriptHost host {editor.get (), audio.get (), &context.runLoop (), &context};
			const bool ran = runEditorActions (host, args.editorActions, stdout, error);
			// The thread is stopped and its failures reported before the script's result is
			// checked, so a failed script still stops processing before main returns.
			if (audio)
			{
				audio->stop ();
				if (audio->failedBlocks () > 0)
					std::printf ("the processor failed %llu of %llu blocks\n",
					             static_cast<unsigned long long> (audio->failedBlocks ()),
					             static_cast<unsigned long long> (audio->blocks ()));
			}
			if (!ran)
				return fail (error);
			if (args.out.empty ())
				return 0;
			// The render goes on from where the audio thread left the plug-in, on this thread.
		}

		RenderResult rendered;
		// The render uses the run loop of the same context that the editor was opened with.
		if (!render (*instance, context.runLoop (), options, rendered, error))
			return fail (error);

		// Bus index 0 is the file named by --out.
		if (!writeWav (args.out, rendered.buses[0], args.rate, error))
			return fail (error);
		std::printf ("%s: %s, bus 1 -> %s\n", audioClass->name.c_str (), args.bundle.c_str (), args.out.c_str ());
		if (args.allBuses)
		{
			for (size_t bus = 1; bus < rendered.buses.size (); ++bus)
			{
				// Index 1 is bus 2 in file names and messages, matching "k >= 2" in the usage
				// text.
				const std::string file = busFileName (args.out, static_cast<int> (bus + 1));
				if (!writeWav (file, rendered.buses[bus], args.rate, error))
				{
					// Stops at the first failed file, so later buses are not written, and main
					// exits with 1.
					result = fail (error);
					break;
				}
				std::printf ("bus %zu -> %s\n", bus + 1, file.c_str ());
			}
		}
	}
	return result;
}
