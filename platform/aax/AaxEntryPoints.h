#pragma once

// The seven functions an AAX module exports, and their types for hosts that look them up.
// A module defines them (forwarding to AaxModule.h) in one of its own sources.

#include "platform/aax/AaxInterfaces.h"

#define SKINTHUNDER_AAX_EXPORT __attribute__((visibility("default")))

extern "C" {
SKINTHUNDER_AAX_EXPORT ACFRESULT ACFRegisterPlugin(IACFUnknown* host, IAaxPluginDefinition** definition);
SKINTHUNDER_AAX_EXPORT ACFRESULT ACFRegisterComponent(IACFUnknown* host, acfUInt32 index,
                                                      IAaxComponentDefinition** definition);
SKINTHUNDER_AAX_EXPORT ACFRESULT ACFGetClassFactory(IACFUnknown* host, const acfCLSID& classId, const acfIID& iid,
                                                    void** factory);
SKINTHUNDER_AAX_EXPORT ACFRESULT ACFCanUnloadNow(IACFUnknown* host);
SKINTHUNDER_AAX_EXPORT ACFRESULT ACFStartup(IACFUnknown* host);
SKINTHUNDER_AAX_EXPORT ACFRESULT ACFShutdown(IACFUnknown* host);
SKINTHUNDER_AAX_EXPORT ACFRESULT ACFGetSDKVersion(acfUInt64* version);
}

using ACFRegisterPluginProc = ACFRESULT (*)(IACFUnknown*, IAaxPluginDefinition**);
using ACFRegisterComponentProc = ACFRESULT (*)(IACFUnknown*, acfUInt32, IAaxComponentDefinition**);
using ACFGetClassFactoryProc = ACFRESULT (*)(IACFUnknown*, const acfCLSID&, const acfIID&, void**);
using ACFCanUnloadNowProc = ACFRESULT (*)(IACFUnknown*);
using ACFStartupProc = ACFRESULT (*)(IACFUnknown*);
using ACFShutdownProc = ACFRESULT (*)(IACFUnknown*);
using ACFGetSDKVersionProc = ACFRESULT (*)(acfUInt64*);
