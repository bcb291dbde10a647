#pragma once

// The module side of the AAX layer: what the seven exported entry functions of an AAX module do.
// The module defines the exported names itself (each forwarding here) and hands over its hooks:
// the description getter and the maker of effects.
//
// Contracts (every function checks its pointers first: a null out pointer is ACF_E_POINTER):
//   ACFStartup        the module starts (nested calls count); the first call runs the `startup`
//                     hook, whose failure is ACF_E_UNEXPECTED.
//   ACFShutdown       undoes one ACFStartup; the last runs the `shutdown` hook. Without a start:
//                     ACF_E_UNEXPECTED.
//   ACFRegisterPlugin the plug-in's definition from the description (ACF_E_UNEXPECTED before
//                     ACFStartup or for a description that does not validate).
//   ACFRegisterComponent the definition of component `index` (a variant); ACF_E_INVALIDARG past
//                     the last.
//   ACFGetClassFactory the class factory of the component whose class id is given
//                     (ACF_CLASS_E_CLASSNOTAVAILABLE for any other), asked for as IACFClassFactory
//                     or IACFUnknown (ACF_E_NOINTERFACE otherwise). Its CreateInstance makes an
//                     effect of that variant through the `createEffect` hook, reading the
//                     description anew.
//   ACFCanUnloadNow   ACF_OK when the module is not started and none of its objects is alive,
//                     ACF_FALSE otherwise.
//   ACFGetSDKVersion  the layer's interface version, kAaxLayerVersion.
// The description getter is called on every registration and every effect creation, so it can
// complete the record (its class id) each time.

#include "platform/aax/AaxEffectDescription.h"
#include "platform/aax/AaxInterfaces.h"

#include <string>

namespace aax {

// This layer's interface version: major in bits 48..63, minor in bits 32..47.
constexpr acfUInt64 kAaxLayerVersion = acfUInt64(1) << 48;

struct ModuleHooks {
    const AaxEffectDescription* (*describe)();
    // An effect of variant `variant` with one reference, or null.
    IAaxEffect* (*createEffect)(const AaxEffectDescription& description, acfUInt32 variant);
    bool (*startup)();
    void (*shutdown)();
};

ACFRESULT startup(const ModuleHooks& hooks, IACFUnknown* host);
ACFRESULT shutdown(const ModuleHooks& hooks, IACFUnknown* host);
ACFRESULT registerPlugin(const ModuleHooks& hooks, IACFUnknown* host, IAaxPluginDefinition** definition);
ACFRESULT registerComponent(const ModuleHooks& hooks, IACFUnknown* host, acfUInt32 index,
                            IAaxComponentDefinition** definition);
ACFRESULT getClassFactory(const ModuleHooks& hooks, IACFUnknown* host, const acfCLSID& classId, const acfIID& iid,
                          void** factory);
ACFRESULT canUnloadNow(IACFUnknown* host);
ACFRESULT getSdkVersion(acfUInt64* version);

// The number of variants before the all-zero record (0 for a null description).
acfUInt32 variantCount(const AaxEffectDescription* description);
// True when the description can be registered; otherwise `reason` says why.
bool validate(const AaxEffectDescription& description, std::string& reason);
// The class id of a variant's effects: the manufacturer id, the product id's two halves, the
// variant's native id (most significant byte first) and "Effe".
acfCLSID componentClassId(const AaxEffectDescription& description, acfUInt32 variant);

}  // namespace aax
