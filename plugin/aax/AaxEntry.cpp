// The AAX entry functions of the AAX deliverable: the AAX layer registers the plug-in from its
// AAX description, and each effect wraps the processor and controller of the module's VST3
// factory. The module's start and end run with the host's ACFStartup and ACFShutdown.

#include "plugin/aax/AaxDescription.h"

#include "platform/aax/AaxEntryPoints.h"
#include "platform/aax/AaxModule.h"
#include "platform/vst3/ModuleEntry.h"
#include "platform/vst3/wrapper/AaxWrapper.h"

#include "pluginterfaces/base/ipluginbase.h"

namespace {

IAaxEffect* createEffect(const AaxEffectDescription& description, acfUInt32 variant) {
    return Steinberg::Vst::createAaxEffect(&GetPluginFactory, description, variant);
}

bool startModule() {
    return ModuleEntry(nullptr);
}

void stopModule() {
    ModuleExit();
}

const aax::ModuleHooks kHooks{&skinthunder::getAaxEffectDescription, &createEffect, &startModule, &stopModule};

}  // namespace

ACFRESULT ACFRegisterPlugin(IACFUnknown* host, IAaxPluginDefinition** definition) {
    return aax::registerPlugin(kHooks, host, definition);
}

ACFRESULT ACFRegisterComponent(IACFUnknown* host, acfUInt32 index, IAaxComponentDefinition** definition) {
    return aax::registerComponent(kHooks, host, index, definition);
}

ACFRESULT ACFGetClassFactory(IACFUnknown* host, const acfCLSID& classId, const acfIID& iid, void** factory) {
    return aax::getClassFactory(kHooks, host, classId, iid, factory);
}

ACFRESULT ACFCanUnloadNow(IACFUnknown* host) {
    return aax::canUnloadNow(host);
}

ACFRESULT ACFStartup(IACFUnknown* host) {
    return aax::startup(kHooks, host);
}

ACFRESULT ACFShutdown(IACFUnknown* host) {
    return aax::shutdown(kHooks, host);
}

ACFRESULT ACFGetSDKVersion(acfUInt64* version) {
    return aax::getSdkVersion(version);
}
