#pragma once

// The Linux module entry of a VST3 bundle and what the module knows about itself.
//
// A Linux host calls `ModuleEntry (handle)` after loading the bundle's shared library and
// `ModuleExit ()` before unloading it; calls nest (each entry needs its exit). The first entry
// starts the module's update handler (so `FObject::changed` and parameter dependents are
// notified) and calls `InitModule ()`; the last exit calls `DeinitModule ()` and stops the
// update handler. `InitDll` / `ExitDll` do the same for hosts that use those names.
//
// `InitModule` / `DeinitModule` are optional: a plug-in that needs work at module start or end
// defines them (in the bundle's own sources, not in a static library), returning false on
// failure. Without them, entry and exit only do the module's own work.

#include "pluginterfaces/base/fplatform.h"

#include <string>

bool InitModule ();
bool DeinitModule ();

extern "C" {
SMTG_EXPORT_SYMBOL bool ModuleEntry (void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit ();
SMTG_EXPORT_SYMBOL bool InitDll ();
SMTG_EXPORT_SYMBOL bool ExitDll ();
}

namespace Steinberg {

/** The handle the host passed to ModuleEntry; null outside entry/exit or after InitDll. */
void* getModuleHandle ();

/** The shared library this code is linked into, as an absolute path. */
std::string getModulePath ();

/** The bundle folder (`<Name>.vst3`, or `<Name>.aaxplugin` for the AAX build) that holds this
 *  module as `Contents/<arch>-linux/<Name>.so`; empty when the library does not sit in such a
 *  bundle. */
std::string getModuleBundlePath ();

/** `<bundle>/Contents/Resources`; empty when the module is not in a bundle. */
std::string getModuleResourcesPath ();

}  // namespace Steinberg
