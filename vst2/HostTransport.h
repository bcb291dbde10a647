#pragma once

// The host's transport as the native VST2 effect reads it (audioMasterGetTime) and hands it to
// the engine: the VST2 time info mapped field by field onto the engine's transport record, the
// one the VST3 processor fills from its process context.

#include "engine/TransportState.h"
#include "platform/vst2/AEffect.h"

namespace skinthunder::nks {

// What the effect asks the host for: transport changed, playing and cycle active, and the
// validity of the quarter-note position, tempo, bar start, cycle positions and time signature.
constexpr VstInt32 kTimeInfoRequest = kVstTransportChanged | kVstTransportPlaying | kVstTransportCycleActive |
                                      kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid |
                                      kVstTimeSigValid;
static_assert(kTimeInfoRequest == 0x3E07, "the time info filter");

// A tempo that is not valid or not a positive number counts as 120 beats per minute, a sample
// rate that is not positive as 44100 Hz; positions the host does not vouch for are 0, and a
// sample position that is no number, or beyond what 64 bits hold, is 0.
TransportState transportFromTimeInfo(const VstTimeInfo& time);

}  // namespace skinthunder::nks
