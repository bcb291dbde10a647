/*
 * Turns a note list given as text into timed note events, renders a prepared plug-in instance
 * block by block into per-bus channel buffers, and writes channels to a 32-bit float WAV file with
 * libsndfile. `render` converts every note into a sample-accurate on and off event and sorts them.
 * In each block it hands the events that fall inside the block to the instance's input event list,
 * calls `process` and copies the block's output into place. It then advances the run loop's
 * virtual clock by the block's duration.
 */
#include "tools/vst3host/Render.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace skinthunder::vst3host {

using namespace Steinberg;

bool parseNumber (const std::string& text, double& value)
{
	if (text.empty ())
		return false;
	char* end = nullptr;
	// strtod sets errno only on a range error, so it is cleared first; a stale value left by
	// earlier code would reject a good number.
	errno = 0;
	value = std::strtod (text.c_str (), &end);
	// Refuses trailing text ("1.5s"), out-of-range values (errno set) and "inf" or "nan"; strtod
	// itself skips leading whitespace, so " 2" passes.
	return errno == 0 && end && *end == '\0' && std::isfinite (value);
}

namespace {

bool parseInteger (const std::string& text, int& value)
{
	double number = 0.0;
	// Whole numbers only, in any form strtod reads: "60" and "6e1" both give 60, "60.5" is
	// refused.
	if (!parseNumber (text, number) || number != std::floor (number))
		return false;
	value = static_cast<int> (number);
	return true;
}

struct NoteEvent
{
	int64 sample;
	bool on;
	int16 pitch;
	float velocity;
};

}  // namespace

bool parseNotes (const std::string& text, std::vector<NoteSpec>& notes, std::string& error)
{
	notes.clear ();
	std::stringstream list (text);
	std::string item;
	// An empty item, as from "a,,b" or a trailing comma, is skipped, so an empty text gives an
	// empty list and true.
	while (std::getline (list, item, ','))
	{
		if (item.empty ())
			continue;
		std::vector<std::string> fields;
		std::stringstream parts (item);
		std::string field;
		while (std::getline (parts, field, ':'))
			fields.push_back (field);
		NoteSpec note;
		// Each item needs exactly four ':' fields: "0.5:60:100:0.25" is note 60 at velocity 100,
		// starting at 0.5 s and lasting 0.25 s.
		if (fields.size () != 4 || !parseNumber (fields[0], note.startSeconds) || !parseInteger (fields[1], note.note) ||
		    !parseInteger (fields[2], note.velocity) || !parseNumber (fields[3], note.lengthSeconds))
		{
			error = "a note is written t:note:vel:len (seconds, 0-127, 1-127, seconds), not \"" + item + "\"";
			return false;
		}
		if (note.startSeconds < 0.0 || note.note < 0 || note.note > 127 || note.velocity < 1 || note.velocity > 127 ||
		    note.lengthSeconds <= 0.0)
		{
			error = "note out of range: \"" + item + "\"";
			return false;
		}
		notes.push_back (note);
	}
	return true;
}

bool render (PluginInstance& instance, RunLoop& runLoop, const RenderOptions& options, RenderResult& result,
             std::string& error)
{
	if (!instance.isPrepared ())
	{
		error = "the instance is not prepared for processing";
		return false;
	}
	const double rate = instance.config ().sampleRate;
	const int32 blockSize = instance.config ().maxBlockSize;
	// Zero or negative seconds render no frames; 2 s at 48000 Hz gives 96000 frames.
	const int64 total = static_cast<int64> (std::llround (std::max (options.seconds, 0.0) * rate));

	std::vector<NoteEvent> events;
	for (const NoteSpec& note : options.notes)
	{
		const int64 on = std::llround (note.startSeconds * rate);
		// The length rounds to at least one sample, so an off always comes after its on; 0.5 s at
		// 48000 Hz puts the off 24000 samples later.
		const int64 off = on + std::max<int64> (1, std::llround (note.lengthSeconds * rate));
		const auto pitch = static_cast<int16> (note.note);
		// Velocity is scaled to 0..1, so 100 becomes about 0.787.
		events.push_back ({on, true, pitch, note.velocity / 127.0f});
		events.push_back ({off, false, pitch, 0.0f});
	}
	// At one sample, a note-off goes before a note-on so that a repeated note sounds again.
	std::stable_sort (events.begin (), events.end (), [] (const NoteEvent& a, const NoteEvent& b) {
		return a.sample != b.sample ? a.sample < b.sample : (!a.on && b.on);
	});

	// Every channel is sized to the whole render and zero-filled, so each block can be copied in
	// at its position.
	result.buses.assign (static_cast<size_t> (instance.outputBusCount ()), {});
	for (int32 bus = 0; bus < instance.outputBusCount (); ++bus)
	{
		result.buses[static_cast<size_t> (bus)].assign (static_cast<size_t> (instance.outputBus (bus).numChannels),
		                                                std::vector<float> (static_cast<size_t> (total), 0.0f));
	}

	size_t nextEvent = 0;
	for (int64 position = 0; position < total;)
	{
		// The last block may be short: 1000 frames with a block size of 512 give blocks of 512 and
		// 488.
		const int32 frames = static_cast<int32> (std::min<int64> (blockSize, total - position));
		// Events are consumed in sorted order across blocks; one at or after the end of the render
		// is never sent.
		for (; nextEvent < events.size () && events[nextEvent].sample < position + frames; ++nextEvent)
		{
			const NoteEvent& e = events[nextEvent];
			// The offset is relative to the block start; an event before the block (only a
			// negative sample can be) lands at 0.
			const auto offset = static_cast<int32> (std::max<int64> (0, e.sample - position));
			const bool added = e.on ? instance.inputEvents ().addNoteOn (offset, e.pitch, e.velocity)
			                        : instance.inputEvents ().addNoteOff (offset, e.pitch, e.velocity);
			// The event list has a fixed capacity, so too many events in one block fail the whole
			// render.
			if (!added)
			{
				error = "too many notes in one block";
				return false;
			}
		}
		const tresult processed = instance.process (frames);
		if (processed != kResultOk)
		{
			error = "the processor failed a block (result " + std::to_string (processed) + ")";
			return false;
		}
		for (int32 bus = 0; bus < instance.outputBusCount (); ++bus)
		{
			auto& channels = result.buses[static_cast<size_t> (bus)];
			for (size_t channel = 0; channel < channels.size (); ++channel)
			{
				const float* samples = instance.outputChannel (bus, static_cast<int32> (channel));
				std::copy (samples, samples + frames, channels[channel].begin () + position);
			}
		}
		position += frames;
		// Keeps virtual time equal to audio time: 512 frames at 48000 Hz advance the loop by about
		// 10.67 ms.
		runLoop.pumpTimers (frames * 1000.0 / rate);
	}
	return true;
}

bool writeWav (const std::string& path, const std::vector<std::vector<float>>& channels, double sampleRate,
               std::string& error)
{
	if (channels.empty ())
	{
		error = "nothing to write to " + path;
		return false;
	}
	const size_t frames = channels.front ().size ();
	SF_INFO info {};
	info.samplerate = static_cast<int> (std::lround (sampleRate));
	info.channels = static_cast<int> (channels.size ());
	info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
	SNDFILE* file = sf_open (path.c_str (), SFM_WRITE, &info);
	if (!file)
	{
		error = "cannot write " + path + ": " + sf_strerror (nullptr);
		return false;
	}
	std::vector<float> interleaved (frames * channels.size ());
	for (size_t frame = 0; frame < frames; ++frame)
	{
		for (size_t channel = 0; channel < channels.size (); ++channel)
			interleaved[frame * channels.size () + channel] = channels[channel][frame];
	}
	const sf_count_t written = sf_writef_float (file, interleaved.data (), static_cast<sf_count_t> (frames));
	const int closed = sf_close (file);
	if (written != static_cast<sf_count_t> (frames) || closed != 0)
	{
		error = "cannot write all of " + path;
		return false;
	}
	return true;
}

}  // namespace skinthunder::vst3host
