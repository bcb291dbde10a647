/*
 * Implements the bus handling, process setup and run-loop offer of the AudioEffect base. Buses go
 * into the four lists kept by Component and are found by index with a range check. The host sets
 * audio arrangements through setBusArrangements, which checks every count and pointer before it
 * changes any bus. initialize offers the run loop only after Component::initialize succeeds, and
 * terminate withdraws it before the base tears down. processSetup keeps the constructor defaults
 * until setupProcessing accepts a setup.
 */
#include "platform/vst3/AudioEffect.h"

namespace Steinberg {
namespace Vst {
namespace {

// The unchecked cast relies on the lists being filled as in this file: audio lists with AudioBus
// only, event lists with EventBus only.
template <class T>
T* busAt (BusList& list, int32 index)
{
	// With two buses, indices 0 and 1 are found; 2 and -1 give null.
	if (index < 0 || index >= static_cast<int32> (list.size ()))
		return nullptr;
	return static_cast<T*> (list[static_cast<size_t> (index)].get ());
}

// Applies `count` arrangements to the first buses of an audio bus list.
void applyArrangements (BusList& list, const SpeakerArrangement* arrangements, int32 count)
{
	// The caller guarantees count <= list size and non-null arrangements when count > 0;
	// setBusArrangements checks both first.
	for (int32 index = 0; index < count; ++index)
		static_cast<AudioBus*> (list[static_cast<size_t> (index)].get ())->setArrangement (arrangements[index]);
}

}  // namespace

AudioEffect::AudioEffect ()
{
	// These values stand until the host's setupProcessing is accepted.
	processSetup.processMode = kRealtime;
	processSetup.symbolicSampleSize = kSample32;
	processSetup.maxSamplesPerBlock = 1024;
	processSetup.sampleRate = 44100.0;
}

AudioBus* AudioEffect::addAudioInput (const TChar* name, SpeakerArrangement arrangement, BusType busType,
                                      int32 flags)
{
	auto* bus = new AudioBus (name, busType, flags, arrangement);
	// The IPtr adopts the reference from new without adding one, so the list owns the bus; the
	// returned pointer is valid while the list holds it.
	audioInputs.push_back (IPtr<Vst::Bus> (bus, false));
	return bus;
}

AudioBus* AudioEffect::addAudioOutput (const TChar* name, SpeakerArrangement arrangement, BusType busType,
                                       int32 flags)
{
	auto* bus = new AudioBus (name, busType, flags, arrangement);
	audioOutputs.push_back (IPtr<Vst::Bus> (bus, false));
	return bus;
}

EventBus* AudioEffect::addEventInput (const TChar* name, int32 channels, BusType busType, int32 flags)
{
	auto* bus = new EventBus (name, busType, flags, channels);
	eventInputs.push_back (IPtr<Vst::Bus> (bus, false));
	return bus;
}

EventBus* AudioEffect::addEventOutput (const TChar* name, int32 channels, BusType busType, int32 flags)
{
	auto* bus = new EventBus (name, busType, flags, channels);
	eventOutputs.push_back (IPtr<Vst::Bus> (bus, false));
	return bus;
}

AudioBus* AudioEffect::getAudioInput (int32 index)
{
	return busAt<AudioBus> (audioInputs, index);
}

AudioBus* AudioEffect::getAudioOutput (int32 index)
{
	return busAt<AudioBus> (audioOutputs, index);
}

EventBus* AudioEffect::getEventInput (int32 index)
{
	return busAt<EventBus> (eventInputs, index);
}

EventBus* AudioEffect::getEventOutput (int32 index)
{
	return busAt<EventBus> (eventOutputs, index);
}

tresult PLUGIN_API AudioEffect::initialize (FUnknown* context)
{
	const tresult result = Component::initialize (context);
	// A failed base initialize offers nothing, so no run loop outlives a component the host could
	// not set up.
	if (result == kResultOk)
		runLoopOffer.offer (context);
	return result;
}

tresult PLUGIN_API AudioEffect::terminate ()
{
	// Withdrawn before the base terminates, so the registry stops using this component's run loop
	// before the context is released.
	runLoopOffer.withdraw ();
	return Component::terminate ();
}

tresult PLUGIN_API AudioEffect::setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                                    SpeakerArrangement* outputs, int32 numOuts)
{
	if (numIns < 0 || numOuts < 0)
		return kInvalidArgument;
	// Two input buses and numIns 3 give kResultFalse. This check comes before the pointer check,
	// and no bus changes.
	if (numIns > static_cast<int32> (audioInputs.size ()) || numOuts > static_cast<int32> (audioOutputs.size ()))
		return kResultFalse;
	if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs))
		return kInvalidArgument;
	applyArrangements (audioInputs, inputs, numIns);
	applyArrangements (audioOutputs, outputs, numOuts);
	return kResultTrue;
}

tresult PLUGIN_API AudioEffect::getBusArrangement (BusDirection dir, int32 index, SpeakerArrangement& arrangement)
{
	// Any direction other than kInput is read as output.
	AudioBus* bus = dir == kInput ? getAudioInput (index) : getAudioOutput (index);
	if (!bus)
		return kInvalidArgument;
	arrangement = bus->getArrangement ();
	return kResultTrue;
}

tresult PLUGIN_API AudioEffect::canProcessSampleSize (int32 symbolicSampleSize)
{
	return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API AudioEffect::setupProcessing (ProcessSetup& setup)
{
	// The virtual call lets a subclass that accepts kSample64 have such setups stored.
	if (canProcessSampleSize (setup.symbolicSampleSize) != kResultTrue)
		return kResultFalse;
	processSetup = setup;
	return kResultOk;
}

tresult PLUGIN_API AudioEffect::setProcessing (TBool /*state*/)
{
	// The state is ignored; starting or stopping needs no work here.
	return kResultOk;
}

tresult PLUGIN_API AudioEffect::process (ProcessData& /*data*/)
{
	return kNotImplemented;
}

}  // namespace Vst
}  // namespace Steinberg
