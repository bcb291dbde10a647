#pragma once

// What SkinthunderNKS declares, and the parameter ids the tests use.

#include "platform/vst2/AEffect.h"

namespace skinthunder::nkstest {

// The identity the deliverable declares: "Vlk2" as a four-character code, 1184 parameters,
// 16 stereo buses on 32 outputs.
constexpr VstInt32 kUniqueId = 1449945906;
constexpr int kParameterCount = 1184;
constexpr int kOutputCount = 32;
// Editor (0x1), replacing (0x10), program chunks (0x20) and synth (0x100).
constexpr VstInt32 kFlags = 0x131;

// Parameter ids used by the tests.
constexpr int kVolume1 = 0;
constexpr int kPan1 = 32;
constexpr int kOutIndex1 = 112;  // strip k's output bus: round(15 x value)
constexpr int kVeloSens = 182;   // velocity sensitivity: 1 hears the velocity in full

}  // namespace skinthunder::nkstest
