#pragma once

// The vendor-specific calls of NKS hosts (effVendorSpecific). The high 16 bits of the index
// name a family, the low 16 bits an item:
//
//   family        item  pointer receives / is read                answer
//   "NI" 0x4E49   12    int32 3                                   1; 0 without pointer
//                 13    int32 0                                   1; 0 without pointer
//                 32    int64 1                                   1; 0 without pointer
//   "Ni" 0x4E69   12    int64 4, then the byte 0 at pointer + 8   1, also without pointer
//                 13    int64 4, then the byte 1 at pointer + 8   1, also without pointer
//                 32    int64 8, then the byte 1 at pointer + 8   1, also without pointer
//   "ni" 0x6E69   13    reads int32 m (value must be 4) and       1; 0 without pointer or
//                       traces the view the host embeds            with another value
//                 32    reads the host's int64 NKS version (value  1; 0 without pointer or
//                       must be 8) and traces it                   with another value
//
// Every other combination answers 0 and touches nothing. Nothing is written or read through
// a null pointer. The trace lines go to `trace`:
//   "Set the plugin to compact view" (m = 2), "... big view" (m = 1), "... not embedded view"
//   "Current nks version of the host is: <version>"

#include <cstdio>

#include "platform/vst2/AEffect.h"

namespace skinthunder::nks {

VstIntPtr answerNksCall(VstInt32 index, VstIntPtr value, void* ptr, std::FILE* trace);

}  // namespace skinthunder::nks
