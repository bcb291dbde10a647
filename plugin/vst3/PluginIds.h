#pragma once

#include "pluginterfaces/base/funknown.h"

namespace skinthunder {

// The two VST3 class identifiers: the sixteen ASCII characters "VSTskntSkinthund"
// (processor) and "VSEskntSkinthund" (controller) read as four 32-bit words, the first
// character of each group in the most significant byte. Printed as hexadecimal the
// processor's is "565354736B6E74536B696E7468756E64", the class id field of preset files.
// Each translation unit that uses them holds its own constant copies.
static const Steinberg::FUID kProcessorUID(0x56535473, 0x6B6E7453, 0x6B696E74, 0x68756E64);
static const Steinberg::FUID kControllerUID(0x56534573, 0x6B6E7453, 0x6B696E74, 0x68756E64);

// The processor class id as preset files print it.
constexpr const char* kProcessorClassIdText = "565354736B6E74536B696E7468756E64";

}  // namespace skinthunder
