#pragma once

// Parameter ids as the engine reads them. Every parameter is a normalised double in
// 0..1. Per-strip parameters come in blocks of 16 consecutive ids (id = base + strip).

#include "engine/EngineLimits.h"

namespace skinthunder::param {

constexpr int kCount = kParameterIdCount;

// Per-strip blocks.
constexpr int kVolume = 0;
constexpr int kPitch = 16;
constexpr int kPan = 32;
constexpr int kAttack = 48;
constexpr int kRelease = 64;
constexpr int kMute = 80;
constexpr int kSolo = 96;
constexpr int kOutIndex = 112;
constexpr int kSampleZoom = 128;
constexpr int kSamplePos = 144;
constexpr int kResampleMode = 160;
constexpr int kPlayMode = 192;
constexpr int kLoop = 209;
constexpr int kLoopStart = 225;
constexpr int kLoopEnd = 241;
constexpr int kStart = 257;
constexpr int kEnd = 273;
constexpr int kStripMode = 289;
constexpr int kStretchMode = 305;
constexpr int kBarLength = 321;
constexpr int kFxType = 338;    // three blocks: slot k at kFxType + 16 k
constexpr int kFxBypass = 386;  // three blocks: slot k at kFxBypass + 16 k

constexpr int kReverbDry = 467;
constexpr int kReverbWet = 483;
constexpr int kReverbSize = 499;
constexpr int kReverbLowCut = 515;
constexpr int kReverbHighCut = 531;
constexpr int kSynthverbDry = 547;
constexpr int kSynthverbWet = 563;
constexpr int kSynthverbSize = 579;
constexpr int kSynthverbFilter = 595;
constexpr int kDistofuzzDrive = 611;
constexpr int kDistofuzzGain = 627;
constexpr int kRageclipDrive = 643;
constexpr int kRageclipTune = 659;
constexpr int kFourBandFuzzLowDrive = 675;
constexpr int kFourBandFuzzLowMidDrive = 691;
constexpr int kFourBandFuzzHighMidDrive = 707;
constexpr int kFourBandFuzzHighDrive = 723;
constexpr int kChorusMix = 739;
constexpr int kChorusDelay = 755;
constexpr int kChorusRate = 771;
constexpr int kChorusDepth = 787;
constexpr int kChorusSpread = 803;
constexpr int kFilterType = 819;
constexpr int kFilterCutoff = 835;
constexpr int kFilterResonance = 851;
constexpr int kFilterEnvelope = 867;
constexpr int kOverdriveGain = 883;
constexpr int kOverdriveDryWet = 899;
constexpr int kFlangerMix = 915;
constexpr int kFlangerDelay = 931;
constexpr int kFlangerRate = 947;
constexpr int kFlangerDepth = 963;
constexpr int kFlangerFeedback = 979;
constexpr int kDelayMix = 1011;
constexpr int kDelayVolume = 1027;
constexpr int kDelayTime = 1043;
constexpr int kDelayFeedback = 1059;
constexpr int kDelayTone = 1075;
constexpr int kDelayPingPong = 1091;
constexpr int kDelaySync = 1107;
constexpr int kPhaserRate = 1123;
constexpr int kPhaserFeedback = 1139;
constexpr int kPhaserDepth = 1155;

// Single global ids.
constexpr int kMasterVolume = 176;
constexpr int kTune = 177;
constexpr int kSelectPad = 178;
constexpr int kPitchBend = 179;
constexpr int kTransposeMidiOut = 180;
constexpr int kAntiAlias = 181;
constexpr int kVeloSens = 182;
constexpr int kTuneRange = 184;
constexpr int kPadVelocity = 185;
constexpr int kKnobSpeed = 188;
constexpr int kRandomKit = 191;
constexpr int kWavDisplay = 208;
constexpr int kSetFolderOnImport = 1178;
constexpr int kAutoSetStripName = 1179;
constexpr int kPreviewVolume = 1180;
constexpr int kPreviewOut = 1181;
constexpr int kMiddleC = 1183;

// An id without a parameter that the engine nevertheless starts at 1 (and saves and
// restores with the others); nothing reads it.
constexpr int kUnlistedOne = 1175;

constexpr bool isValid(int id) { return id >= 0 && id < kCount; }

// Strip index of a per-strip id inside the block starting at base (no range check).
constexpr int stripOf(int id, int base) { return (id - base) % kStripCount; }

}  // namespace skinthunder::param
