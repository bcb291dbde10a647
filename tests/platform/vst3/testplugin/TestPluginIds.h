#pragma once

// What the tests know about the test plug-in: its classes, its parameter, its messages and the
// layout of its states.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace skinthunder::testplugin {

// "SkTestSynthProc1" and "SkTestSynthCtrl1" as four words each.
constexpr Steinberg::uint32 kProcessorUid[4] = {0x536B5465, 0x73745379, 0x6E746850, 0x726F6331};
constexpr Steinberg::uint32 kControllerUid[4] = {0x536B5465, 0x73745379, 0x6E746843, 0x74726C31};

constexpr const char* kVendor = "Skinthunder Tests";
constexpr const char* kProcessorName = "Skinthunder Test Synth";
constexpr const char* kControllerName = "Test Synth Contr\xC3\xB4le";  // UTF-8, not plain ASCII
constexpr const char* kSubCategories = "Instrument|Synth";
constexpr const char* kVersion = "1.0.0.7";

// Gain of the sine voice, normalised 0..1; the output amplitude is gain x velocity.
constexpr Steinberg::Vst::ParamID kGainId = 0;
constexpr double kDefaultGain = 0.5;

// Every tick of the processor's timer sends kTickMessage to the controller with the tick count
// ("count") and the number of answers received so far ("acks"); the controller answers each
// with kTickAckMessage. kEditGainMessage ("value", float) makes the controller edit the gain
// as its editor would (begin, perform, end).
constexpr Steinberg::uint32 kTimerIntervalMs = 10;
constexpr const char* kTickMessage = "Tick";
constexpr const char* kTickAckMessage = "TickAck";
constexpr const char* kEditGainMessage = "EditGain";

// Component state: the gain as a little-endian double.
// Controller state, little-endian: int64 ticks received, int64 count of the last tick,
// int64 answers the processor had received at the last tick, int64 change notifications the
// gain parameter's dependent received, int32 byte length and the UTF-8 bytes of the module's
// resources folder, int64 left clicks the editor view received, int32 byte length and the
// UTF-8 bytes of the text typed into the view. Only the first three counters are read back.

// The editor view: its size, the colours it fills its X11 window with (0xRRGGBB, chosen by
// the number of left clicks modulo 3) and how much larger each "+" key asks the window to be.
constexpr int kViewWidth = 200;
constexpr int kViewHeight = 100;
constexpr unsigned long kViewColours[3] = {0x2060c0, 0xe0a020, 0x40b040};
constexpr int kViewGrowth = 50;

// The editor of the kit-editor build (SkinthunderTestKitSynth): a frame of kKitWidth x
// kKitHeight filled with kKitBackground, a check box whose every change counts as a click, and
// a text edit whose committed text is the typed text.
constexpr int kKitWidth = 240;
constexpr int kKitHeight = 150;
constexpr unsigned long kKitBackground = 0x285aa0;
constexpr int kKitCheckBox[4] = {20, 20, 60, 60};   // left, top, right, bottom
constexpr int kKitTextEdit[4] = {20, 80, 220, 110};

}  // namespace skinthunder::testplugin
