#pragma once

// The audio processor base of the SDK: a component that is also its own audio processor.
// It keeps the buses, the last accepted process setup (`processSetup`) and offers the run loop
// of the host context it is initialised with to the module (see HostRunLoop.h).

#include "platform/vst3/HostRunLoop.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vstcomponent.h"

namespace Steinberg {
namespace Vst {

class AudioEffect : public Component, public IAudioProcessor, public IProcessContextRequirements
{
public:
	/** Starts with a real-time, 32-bit, 1024-sample, 44100 Hz process setup. */
	AudioEffect ();

	/** Bus creation, normally from `initialize`. The bus list keeps the bus. */
	AudioBus* addAudioInput (const TChar* name, SpeakerArrangement arrangement, BusType busType = kMain,
	                         int32 flags = BusInfo::kDefaultActive);
	AudioBus* addAudioOutput (const TChar* name, SpeakerArrangement arrangement, BusType busType = kMain,
	                          int32 flags = BusInfo::kDefaultActive);
	EventBus* addEventInput (const TChar* name, int32 channels = 16, BusType busType = kMain,
	                         int32 flags = BusInfo::kDefaultActive);
	EventBus* addEventOutput (const TChar* name, int32 channels = 16, BusType busType = kMain,
	                          int32 flags = BusInfo::kDefaultActive);

	/** Buses by index; null when out of range. */
	AudioBus* getAudioInput (int32 index);
	AudioBus* getAudioOutput (int32 index);
	EventBus* getEventInput (int32 index);
	EventBus* getEventOutput (int32 index);

	//--- IPluginBase: keep the host context (a second initialize answers kResultFalse) and
	//--- offer its run loop; terminate withdraws the offer and empties the bus lists.
	tresult PLUGIN_API initialize (FUnknown* context) SMTG_OVERRIDE;
	tresult PLUGIN_API terminate () SMTG_OVERRIDE;

	//--- IAudioProcessor
	/** Applies the given arrangements to the first `numIns` / `numOuts` audio buses; kResultFalse
	 *  (nothing applied) when the host names more buses than exist, kInvalidArgument for negative
	 *  counts. Processors that support only some arrangements check them first, then call this. */
	tresult PLUGIN_API setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
	                                       SpeakerArrangement* outputs, int32 numOuts) SMTG_OVERRIDE;
	tresult PLUGIN_API getBusArrangement (BusDirection dir, int32 index,
	                                      SpeakerArrangement& arrangement) SMTG_OVERRIDE;
	/** kResultTrue for 32-bit samples only. */
	tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) SMTG_OVERRIDE;
	uint32 PLUGIN_API getLatencySamples () SMTG_OVERRIDE { return 0; }
	/** Stores the setup in `processSetup` when its sample size can be processed, else kResultFalse. */
	tresult PLUGIN_API setupProcessing (ProcessSetup& setup) SMTG_OVERRIDE;
	tresult PLUGIN_API setProcessing (TBool state) SMTG_OVERRIDE;
	/** Processors override this; the base processes nothing (kNotImplemented). */
	tresult PLUGIN_API process (ProcessData& data) SMTG_OVERRIDE;
	uint32 PLUGIN_API getTailSamples () SMTG_OVERRIDE { return kNoTail; }

	//--- IProcessContextRequirements: nothing by default.
	uint32 PLUGIN_API getProcessContextRequirements () SMTG_OVERRIDE { return 0; }

	OBJ_METHODS (AudioEffect, Component)
	DEFINE_INTERFACES
		DEF_INTERFACE (IAudioProcessor)
		DEF_INTERFACE (IProcessContextRequirements)
	END_DEFINE_INTERFACES (Component)
	REFCOUNT_METHODS (Component)

protected:
	ProcessSetup processSetup;
	HostRunLoopOffer runLoopOffer;
};

}  // namespace Vst
}  // namespace Steinberg
