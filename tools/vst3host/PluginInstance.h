#pragma once

#include "tools/vst3host/ComponentHandler.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/ProcessQueues.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <memory>
#include <string>
#include <vector>

namespace skinthunder::vst3host {

/** The host's transport, copied into each block's process context and advanced per block. */
struct Transport
{
	double tempo = 120.0;
	Steinberg::int32 timeSigNumerator = 4;
	Steinberg::int32 timeSigDenominator = 4;
	bool playing = false;
	Steinberg::int64 projectTimeSamples = 0;   // advances while playing
	double projectTimeMusic = 0.0;             // quarter notes, advances while playing
	double barPositionMusic = 0.0;             // start of the current bar, in quarter notes
	Steinberg::int64 continuousTimeSamples = 0;  // advances with every block

	/** Moves the play position to `samples` (quarter notes and bar start follow). */
	void locate (Steinberg::int64 samples, double sampleRate);
	/** Quarter notes in one bar of the time signature. */
	double quartersPerBar () const;
};

struct ProcessConfig
{
	double sampleRate = 44100.0;
	Steinberg::int32 maxBlockSize = 512;
	Steinberg::int32 processMode = Steinberg::Vst::kRealtime;
};

// One plug-in instance in this host: the component, its audio processor and its controller,
// created from a module, initialised with the host context, connected to each other through
// their connection points, the controller told the component's state, and a component handler
// that records the controller's edits and forwards performed values to the next block.
//
// By default the host is single-threaded: main-thread calls, run-loop pumping and `process` all
// happen on the caller's thread, one after the other. A `LiveAudio` (LiveAudio.h) moves
// `process` to an audio thread of its own, as real hosts run it; while it runs, only that thread
// calls `process` and touches the queues, the event lists and the transport. `process` itself
// never allocates.
class PluginInstance
{
public:
	/** Creates an instance of the class `cid` (16 bytes) of `module`. Returns null and explains in
	 *  `error` when any step fails. `module` and `context` must outlive the instance. */
	static std::unique_ptr<PluginInstance> create (Module& module, HostContext& context, const char* cid,
	                                               std::string& error);
	~PluginInstance ();

	PluginInstance (const PluginInstance&) = delete;
	PluginInstance& operator= (const PluginInstance&) = delete;

	Steinberg::Vst::IComponent* component () const { return componentPtr; }
	Steinberg::Vst::IAudioProcessor* processor () const { return processorPtr; }
	Steinberg::Vst::IEditController* controller () const { return controllerPtr; }
	ComponentHandler& componentHandler () { return handler; }
	/** Where the controller's performed edits go: into the next block's parameter changes on the
	 *  calling thread (a null sink, the default), or to `sink` (an audio thread's queue). */
	void routeEdits (ComponentHandler::PerformSink sink);
	/** Plays a host that lists only the parameters that can be automated and drops the
	 *  controller's edits of every other one, as some Linux hosts do. */
	void dropUnautomatableEdits ();
	bool isSingleComponent () const { return singleComponent; }

	//--- Processing
	/** Activates every bus, agrees on the arrangements, sets processing up, makes the channel
	 *  buffers, activates the component and starts processing. */
	bool prepare (const ProcessConfig& config, std::string& error);
	/** Stops processing and deactivates the component (when prepared). */
	void unprepare ();
	bool isPrepared () const { return prepared; }
	const ProcessConfig& config () const { return processConfig; }

	/** Processes one block of `frames` (at most the prepared maximum) with the queued parameter
	 *  changes and events and the transport; afterwards the input queues are empty and the
	 *  transport has moved on. Real-time safe: no allocation, no lock, no I/O. */
	Steinberg::tresult process (Steinberg::int32 frames);

	ParameterChanges& inputParameterChanges () { return inputChanges; }
	ParameterChanges& outputParameterChanges () { return outputChanges; }
	EventList& inputEvents () { return inputEventList; }
	EventList& outputEvents () { return outputEventList; }
	Transport& transport () { return transportState; }
	/** The process context that the last block saw. */
	const Steinberg::Vst::ProcessContext& processContext () const { return context; }

	Steinberg::int32 outputBusCount () const { return static_cast<Steinberg::int32> (outputs.size ()); }
	const Steinberg::Vst::AudioBusBuffers& outputBus (Steinberg::int32 bus) const;
	const float* outputChannel (Steinberg::int32 bus, Steinberg::int32 channel) const;

	//--- State
	bool getComponentState (std::vector<char>& data);
	/** Sets the component's state and, as hosts do, tells the controller about it. */
	bool setComponentState (const std::vector<char>& data);
	bool getControllerState (std::vector<char>& data);
	bool setControllerState (const std::vector<char>& data);

	//--- Messages from the host to either side
	Steinberg::tresult notifyComponent (Steinberg::Vst::IMessage* message);
	Steinberg::tresult notifyController (Steinberg::Vst::IMessage* message);

	//--- Editor (headless: the view is given a frame but no window)
	/** Creates the controller's "editor" view and gives it the host's plug frame, which offers the
	 *  run loop as Linux hosts do. False when the controller has no view. */
	bool openEditorFrame ();
	void closeEditorFrame ();
	Steinberg::IPlugView* view () const { return viewPtr; }

private:
	class PlugFrame;

	PluginInstance (Module& module, HostContext& context);
	bool initialise (const char* cid, std::string& error);
	void updateContext (Steinberg::int32 frames);
	void advanceTransport (Steinberg::int32 frames);

	Module& module;
	HostContext& hostContext;
	ComponentHandler handler;
	std::unique_ptr<PlugFrame> frame;

	Steinberg::IPtr<Steinberg::Vst::IComponent> componentPtr;
	Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processorPtr;
	Steinberg::IPtr<Steinberg::Vst::IEditController> controllerPtr;
	Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentConnection;
	Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> controllerConnection;
	Steinberg::IPtr<Steinberg::IPlugView> viewPtr;
	bool componentInitialised = false;
	bool controllerInitialised = false;
	bool singleComponent = false;

	ProcessConfig processConfig;
	bool prepared = false;
	bool processing = false;
	std::vector<std::vector<float>> outputStorage;   // one block of samples per channel
	std::vector<std::vector<float*>> outputPointers;
	std::vector<Steinberg::Vst::AudioBusBuffers> outputs;
	std::vector<std::vector<float>> inputStorage;
	std::vector<std::vector<float*>> inputPointers;
	std::vector<Steinberg::Vst::AudioBusBuffers> inputs;

	ParameterChanges inputChanges;
	ParameterChanges outputChanges;
	EventList inputEventList;
	EventList outputEventList;
	Transport transportState;
	Steinberg::Vst::ProcessContext context {};
};

}  // namespace skinthunder::vst3host
