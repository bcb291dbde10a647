#pragma once

// What the wrapper's tests know about the VST3 plug-in they load through its VST2 entry.
//
// Processor: three stereo output buses "Main", "Aux", "Position"; an event input and an event
// output; a latency of kLatency samples; a 10 ms timer whose ticks go to the controller as
// "Tick" messages.
//   Main:     from each note-on's frame on, the note's velocity (0..1) on both channels; a
//             note-off of that pitch returns them to 0 from its frame on;
//   Aux:      left: the gain parameter's value as the processor has it, each of the block's
//             points from its frame on; right: the context's tempo / 1000, or -1 in a block
//             without a context;
//   Position: left: the context's project time in samples plus the frame, or -1 without a
//             context; right: the context's project time in quarter notes (the block's start).
//   Every note-on is sent back on the event output at its frame, an octave higher.
// State (the VST2 chunk): "WrPl", the gain as a little-endian double, the largest block the
//   processor was given (int32). setState takes exactly such a block (16 bytes) and restores the
//   gain.
// Controller: parameters in this order: Gain (id 7, units "dB", default 0.5, automatable),
//   Trigger (id 100, hidden, not automatable), Ticks (id 42, automatable, default 0). The
//   controller sets Ticks to (ticks received) / 1000 on each "Tick"; Trigger going from below
//   0.5 to 0.5 or more makes the controller edit Gain to 0.25 (begin, perform, end).
//   setComponentState takes the gain from the processor's state.
// View ("editor"): 300 x 200, "X11EmbedWindowID" only; when attached it asks its frame to resize
//   it to 320 x 240.

#include "pluginterfaces/base/ftypes.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace skinthunder::wraptest {

// "SkWrapTestProc01" and "SkWrapTestCtrl01" as four words each.
constexpr Steinberg::uint32 kProcessorUid[4] = {0x536B5772, 0x61705465, 0x73745072, 0x6F633031};
constexpr Steinberg::uint32 kControllerUid[4] = {0x536B5772, 0x61705465, 0x73744374, 0x726C3031};

constexpr const char* kVendor = "Skinthunder Tests";
constexpr const char* kProcessorName = "Wrap Test Synth";
constexpr const char* kVersion = "2.3.4.99";
constexpr Steinberg::int32 kVst2UniqueId = 0x536B5732;  // "SkW2"

constexpr Steinberg::Vst::ParamID kGainId = 7;
constexpr Steinberg::Vst::ParamID kTriggerId = 100;
constexpr Steinberg::Vst::ParamID kTicksId = 42;
constexpr double kDefaultGain = 0.5;
constexpr double kEditedGain = 0.25;

constexpr Steinberg::int32 kStateSize = 16;
constexpr Steinberg::uint32 kLatency = 64;
constexpr Steinberg::int32 kViewWidth = 300;
constexpr Steinberg::int32 kViewHeight = 200;
constexpr Steinberg::int32 kResizedWidth = 320;
constexpr Steinberg::int32 kResizedHeight = 240;

}  // namespace skinthunder::wraptest
