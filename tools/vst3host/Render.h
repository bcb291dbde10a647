#pragma once

#include "tools/vst3host/PluginInstance.h"

#include <string>
#include <vector>

namespace skinthunder::vst3host {

/** One note of a render: start and length in seconds, MIDI note and velocity (1..127). */
struct NoteSpec
{
	double startSeconds = 0.0;
	int note = 60;
	int velocity = 100;
	double lengthSeconds = 0.5;
};

/** Parses a whole text as a finite decimal number. False on anything else. */
bool parseNumber (const std::string& text, double& value);

/** Parses "t:note:vel:len,t:note:vel:len,...". False, with a reason in `error`, on bad input. */
bool parseNotes (const std::string& text, std::vector<NoteSpec>& notes, std::string& error);

struct RenderOptions
{
	double seconds = 2.0;
	std::vector<NoteSpec> notes;
};

/** The rendered audio of every output bus: `buses[bus][channel][frame]`. */
struct RenderResult
{
	std::vector<std::vector<std::vector<float>>> buses;
};

/** Renders `options.seconds` of audio through a prepared instance, block by block, placing each
 *  note-on and note-off at its sample, and pumping the host's run-loop timers after every block
 *  by the block's duration (virtual time = audio time), as a host's main thread would. */
bool render (PluginInstance& instance, RunLoop& runLoop, const RenderOptions& options, RenderResult& result,
             std::string& error);

/** Writes channels of equal length as a 32-bit float WAV file. */
bool writeWav (const std::string& path, const std::vector<std::vector<float>>& channels, double sampleRate,
               std::string& error);

}  // namespace skinthunder::vst3host
