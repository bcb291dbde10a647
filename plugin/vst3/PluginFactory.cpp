// The module's VST3 class factory: who the plug-in is for its hosts, and the two classes
// a host creates from it, the audio processor first, then its edit controller. The AAX
// deliverable builds this file with SKINTHUNDER_AAX defined: its controller filters values
// through the AAX value cache.

#include "plugin/vst3/PluginIds.h"
#include "plugin/vst3/SkinthunderController.h"
#include "plugin/vst3/Vellumkit3.h"

#include "platform/vst3/PluginFactory.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace {

constexpr const char* kVendor = "Marrowfeld";
constexpr const char* kVendorUrl = "https://www.marrowfeld.com";
constexpr const char* kVendorEmail = "mailto:support@marrowfeld.com";
constexpr const char* kVersion = "1.1.0.2655";
// The SDK generation the plug-in declares, written out: the SDK headers in use may name
// another one.
constexpr const char* kSdkVersion = "VST 3.7.3";

#ifdef SKINTHUNDER_AAX
constexpr auto kCreateController = skinthunder::SkinthunderController::createAaxInstance;
#else
constexpr auto kCreateController = skinthunder::SkinthunderController::createInstance;
#endif

}  // namespace

BEGIN_FACTORY_DEF(kVendor, kVendorUrl, kVendorEmail)

DEF_CLASS2(INLINE_UID_FROM_FUID(skinthunder::kProcessorUID), PClassInfo::kManyInstances, kVstAudioEffectClass,
           "Skinthunder", Vst::kDistributable, "Instrument|Synth", kVersion, kSdkVersion,
           skinthunder::Vellumkit3::createInstance)

DEF_CLASS2(INLINE_UID_FROM_FUID(skinthunder::kControllerUID), PClassInfo::kManyInstances, kVstComponentControllerClass,
           "SkinthunderController", 0, "", kVersion, kSdkVersion, kCreateController)

END_FACTORY
