#pragma once

// The exported entry of a VST2 plug-in module and its other names.
//
// Hosts look the entry up as `VSTPluginMain`; older hosts look for `main` or `MAIN`. The module
// defines `VSTPluginMain` itself and adds the other names with the macros below, in one of its
// own source files (each name once per module). The names must also be listed as exports of the
// module (its linker version script).
//
// `main` cannot be written as a C++ function that returns an AEffect* (the compiler reserves
// that name for the program's own main), so it is a forwarding function whose symbol name is
// given to the assembler.

#include "platform/vst2/AEffect.h"

#define SKINTHUNDER_VST2_EXPORT __attribute__((visibility("default")))

extern "C" SKINTHUNDER_VST2_EXPORT AEffect* VSTPluginMain(audioMasterCallback audioMaster);

// Exports `MAIN`, forwarding to VSTPluginMain.
#define SKINTHUNDER_VST2_DEFINE_MAIN_UPPER                                              \
    extern "C" SKINTHUNDER_VST2_EXPORT AEffect* MAIN(audioMasterCallback audioMaster);  \
    extern "C" SKINTHUNDER_VST2_EXPORT AEffect* MAIN(audioMasterCallback audioMaster) { \
        return VSTPluginMain(audioMaster);                                              \
    }

// Exports `main`, forwarding to VSTPluginMain.
#define SKINTHUNDER_VST2_DEFINE_MAIN_LOWER                                                                         \
    extern "C" SKINTHUNDER_VST2_EXPORT AEffect* skinthunderVst2MainAlias(audioMasterCallback audioMaster) __asm__( \
        "main");                                                                                                   \
    extern "C" SKINTHUNDER_VST2_EXPORT AEffect* skinthunderVst2MainAlias(audioMasterCallback audioMaster) {        \
        return VSTPluginMain(audioMaster);                                                                         \
    }
