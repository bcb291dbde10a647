/*
 * Runs one offline render of a VST2 plug-in the way a host's audio thread would. It also converts
 * MIDI file times to frames and writes the channels as a float WAV file. render checks every
 * option before touching the plug-in, then prepares and resumes it. For each block it updates the
 * shared Host time info, sends the events that fall inside the block, processes the block, appends
 * each output channel and idles the plug-in; at the end it suspends the plug-in. toFrames yields
 * the frame-stamped events that render expects, and writeWav takes render's channels as they are.
 */
#include "tools/vst2host/Render.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace skinthunder::vst2host {

bool render(Plugin& plugin, const std::vector<TimedMidi>& events, const RenderOptions& options, RenderResult& result,
            std::string& error) {
    const auto largest = std::max_element(options.blockSizes.begin(), options.blockSizes.end());
    // An empty list yields end(), and a list of only zeros has no block that can advance the
    // render, so both are refused.
    if (largest == options.blockSizes.end() || *largest <= 0)
        return error = "no block size above 0", false;
    if (std::any_of(options.blockSizes.begin(), options.blockSizes.end(), [](VstInt32 n) { return n < 0; }))
        return error = "negative block size", false;
    // Written as !(x > 0.0) so that a NaN rate or tempo fails too; a length of 0 frames is
    // allowed.
    if (!(options.sampleRate > 0.0) || options.frames < 0 || !(options.tempo > 0.0) || options.announcedBlockSize < 0)
        return error = "bad rate, length, tempo or announced block size", false;
    // The loop below walks the events once with a single cursor, so the order must be
    // nondecreasing in frame; equal frames are allowed.
    if (!std::is_sorted(events.begin(), events.end(),
                        [](const TimedMidi& a, const TimedMidi& b) { return a.frame < b.frame; }))
        return error = "events out of order", false;

    Host& host = plugin.host();
    host.audioThread = std::this_thread::get_id();
    // The largest block is the prepared maximum, so no block below exceeds it; the event capacity
    // is at least 1 even when there are no events.
    plugin.prepare(options.sampleRate, *largest, std::max<size_t>(events.size(), 1));
    if (options.announcedBlockSize > 0)
        plugin.dispatch(effSetBlockSize, 0, options.announcedBlockSize);
    plugin.resume();

    result.channels.assign(static_cast<size_t>(plugin.outputCount()), std::vector<float>());
    for (auto& channel : result.channels)
        channel.reserve(static_cast<size_t>(options.frames));

    std::vector<HostMidiEvent> blockEvents;
    blockEvents.reserve(events.size());
    size_t nextEvent = 0;
    bool wasPlaying = false;
    int64_t position = 0;
    // Block sizes repeat in turn and the last block is cut to the frames left: sizes 64,17,1024
    // over 100 frames give 64, 17 and 19. A size of 0 processes nothing but moves on to the next
    // size, and some size is above 0, so the loop ends; a length of 0 frames runs no block at all.
    for (size_t block = 0; position < options.frames; ++block) {
        const VstInt32 n = static_cast<VstInt32>(
            std::min<int64_t>(options.blockSizes[block % options.blockSizes.size()], options.frames - position));

        VstTimeInfo& time = host.time;
        time.samplePos = static_cast<double>(position);
        time.sampleRate = options.sampleRate;
        time.tempo = options.tempo;
        // Quarter notes since the start: 44100 frames at 44100 Hz and 120 BPM give 2.0, whose 4/4
        // bar starts at 0; 88200 frames give 4.0 and a bar start of 4.
        time.ppqPos = static_cast<double>(position) / options.sampleRate * options.tempo / 60.0;
        time.barStartPos = std::floor(time.ppqPos / 4.0) * 4.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
        time.flags = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstTimeSigValid;
        if (options.playing)
            time.flags |= kVstTransportPlaying;
        // options.playing does not change during the render, so this marks only block 0 as a
        // transport change.
        if (options.playing != wasPlaying || block == 0)
            time.flags |= kVstTransportChanged;
        wasPlaying = options.playing;

        blockEvents.clear();
        // A block of 0 frames takes no events; they wait for the next real block.
        while (n > 0 && nextEvent < events.size() && events[nextEvent].frame < position + n) {
            const TimedMidi& event = events[nextEvent++];
            HostMidiEvent midi;
            // Offset inside the block: an event at frame 600 in a block that starts at 512 gets
            // 88. A frame before the block's start, such as a negative one in the first block,
            // goes at offset 0.
            midi.deltaFrames = static_cast<VstInt32>(std::max<int64_t>(0, event.frame - position));
            std::copy(std::begin(event.bytes), std::end(event.bytes), midi.bytes);
            blockEvents.push_back(midi);
        }
        if (!blockEvents.empty())
            plugin.sendEvents(blockEvents);
        plugin.process(n);
        for (size_t c = 0; c < result.channels.size(); ++c) {
            const float* samples = plugin.output(static_cast<int>(c));
            result.channels[c].insert(result.channels[c].end(), samples, samples + n);
        }
        position += n;
        // The plug-in is idled after every block, including one of 0 frames.
        plugin.idle();
    }
    plugin.suspend();
    return true;
}

std::vector<TimedMidi> toFrames(const std::vector<MidiFileEvent>& events, double sampleRate) {
    std::vector<TimedMidi> result;
    result.reserve(events.size());
    for (const MidiFileEvent& event : events) {
        TimedMidi timed;
        // Rounds to the nearest frame: 1.5 s at 44100 Hz becomes 66150. Rounding never reverses
        // two times, so events sorted by time stay sorted for render.
        timed.frame = std::llround(event.seconds * sampleRate);
        std::copy(std::begin(event.bytes), std::end(event.bytes), timed.bytes);
        result.push_back(timed);
    }
    return result;
}

bool writeWav(const std::string& path, const std::vector<std::vector<float>>& channels, double sampleRate,
              std::string& error) {
    if (channels.empty())
        return error = "nothing to write", false;
    const size_t frames = channels[0].size();
    // Every channel must match the first one's length, because each frame is written with one
    // sample per channel.
    for (const auto& channel : channels)
        if (channel.size() != frames)
            return error = "channels of different lengths", false;
    SF_INFO info{};
    // The file stores a whole-number rate, so 44100.4 is written as 44100.
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = static_cast<int>(channels.size());
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return error = "cannot write " + path + ": " + sf_strerror(nullptr), false;
    std::vector<float> interleaved(frames * channels.size());
    // Interleaved frame by frame: with two channels the buffer reads L0 R0 L1 R1 and so on.
    for (size_t k = 0; k < frames; ++k)
        for (size_t c = 0; c < channels.size(); ++c)
            interleaved[k * channels.size() + c] = channels[c][k];
    const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    // Closed before the count is checked, so a short write does not leave the file open.
    sf_close(file);
    if (written != static_cast<sf_count_t>(frames))
        return error = "short write to " + path, false;
    return true;
}

}  // namespace skinthunder::vst2host
