/*
 * Converts the host's VST2 time info into the engine's transport record. Each flag bit becomes a
 * bool, and each numeric field is taken only when its flag or its own value allows, otherwise a
 * fixed default is used. samplesPerBeat is computed last, from the rate and tempo as already
 * checked, so a zero tempo or a zero rate never reaches the division.
 */
#include "vst2/HostTransport.h"

#include <cmath>

namespace skinthunder::nks {

namespace {

constexpr double kDefaultTempo = 120.0;
constexpr double kDefaultSampleRate = 44100.0;

bool has(const VstTimeInfo& time, VstInt32 flag) {
    return (time.flags & flag) != 0;
}

// The sample position cut to an integer; values no int64 holds give 0.
int64_t samplePosition(double position) {
    // kLimit lies just under 2^63, so the cast below stays in range. A fraction is cut toward
    // zero, so 1234.9 gives 1234.
    constexpr double kLimit = 9.2e18;
    if (!std::isfinite(position) || std::fabs(position) >= kLimit)
        return 0;
    return static_cast<int64_t>(position);
}

}  // namespace

TransportState transportFromTimeInfo(const VstTimeInfo& time) {
    TransportState host;
    host.playing = has(time, kVstTransportPlaying);
    host.cycleActive = has(time, kVstTransportCycleActive);
    host.projectTimeMusicValid = has(time, kVstPpqPosValid);
    host.barPositionValid = has(time, kVstBarsValid);
    // Even with the tempo flag set, a tempo of 0, a negative tempo, NaN or infinity counts as
    // invalid.
    host.tempoValid = has(time, kVstTempoValid) && time.tempo > 0.0 && std::isfinite(time.tempo);
    host.tempo = host.tempoValid ? time.tempo : kDefaultTempo;
    host.timeSigNumerator = time.timeSigNumerator;
    host.timeSigDenominator = time.timeSigDenominator;
    host.projectTimeSamples = samplePosition(time.samplePos);
    host.barPositionMusic = host.barPositionValid ? time.barStartPos : 0.0;
    host.projectTimeMusic = host.projectTimeMusicValid ? time.ppqPos : 0.0;
    host.hostSampleRate =
        time.sampleRate > 0.0 && std::isfinite(time.sampleRate) ? time.sampleRate : kDefaultSampleRate;
    // The cycle positions are copied as given, whatever kVstCyclePosValid says.
    host.cycleStartMusic = time.cycleStartPos;
    host.cycleEndMusic = time.cycleEndPos;
    // Example: 48000 Hz at 120 bpm gives 48000 * 60 / 120 = 24000 samples per beat.
    host.samplesPerBeat = host.hostSampleRate * 60.0 / host.tempo;
    return host;
}

}  // namespace skinthunder::nks
