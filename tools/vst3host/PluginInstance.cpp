/*
 * Runs one plug-in through the host's lifecycle. `create` builds it through `initialise`:
 * component, processor, controller, connection points, and the controller told the component's
 * state. `prepare` agrees on bus arrangements and allocates per-channel buffers before activating.
 * `process` runs one block against those buffers, and the destructor undoes the setup steps in
 * reverse. Each block copies the `Transport` into the process context and then advances it, and
 * the controller's edits reach `inputChanges` through the handler's sink unless `routeEdits`
 * replaces it. State moves through memory streams, and setting the component's state also feeds
 * the same bytes to the controller.
 */
#include "tools/vst3host/PluginInstance.h"

#include "tools/vst3host/FUnknownHelpers.h"

#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/memorystream.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace skinthunder::vst3host {

using namespace Steinberg;

//--- Transport -----------------------------------------------------------

double Transport::quartersPerBar () const
{
	// A zero or negative denominator would divide by zero or give a negative bar, so a 4/4 bar of
	// 4 quarters is used instead.
	if (timeSigDenominator <= 0)
		return 4.0;
	// Quarters scale by 4 over the denominator: 6/8 gives 6 * 4 / 8 = 3 quarters, and 3/4 also
	// gives 3.
	return timeSigNumerator * 4.0 / timeSigDenominator;
}

void Transport::locate (int64 samples, double sampleRate)
{
	projectTimeSamples = samples;
	// Seconds times beats per second: at 48000 Hz and 120 BPM, 96000 samples are 2 s, which is 4
	// quarter notes. A non-positive rate leaves the position at 0 rather than dividing by it.
	projectTimeMusic = sampleRate > 0.0 ? samples / sampleRate * tempo / 60.0 : 0.0;
	const double bar = quartersPerBar ();
	// The bar start is the quarter position rounded down to whole bars: 4.5 quarters in 4/4 gives
	// floor (1.125) * 4 = 4.
	barPositionMusic = bar > 0.0 ? std::floor (projectTimeMusic / bar) * bar : 0.0;
}

//--- PlugFrame -----------------------------------------------------------

// The frame given to the editor view. Like every Linux host's frame it also answers
// `Linux::IRunLoop`, with the host's run loop.
class PluginInstance::PlugFrame final : public IPlugFrame
{
public:
	explicit PlugFrame (HostContext& context) : context (context) {}

	// The frame has no window of its own, so it accepts every request with a non-null view and
	// size and only passes the size on to the view.
	tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
	{
		if (!view || !newSize)
			return kInvalidArgument;
		ViewRect current;
		// `onSize` is called when the size differs or when the current size cannot be read, so an
		// unchanged request causes no resize.
		if (view->getSize (&current) != kResultOk || current.getWidth () != newSize->getWidth () ||
		    current.getHeight () != newSize->getHeight ())
			view->onSize (newSize);
		return kResultOk;
	}

	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
	{
		if (!obj)
			return kInvalidArgument;
		if (offerInterface<IPlugFrame> (this, iid, obj))
			return kResultOk;
		// The frame does not implement the run loop itself; the query goes to the host context's
		// run loop, which fills `obj`.
		if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
			return context.runLoop ().queryInterface (iid, obj);
		*obj = nullptr;
		return kNoInterface;
	}
	// The counts only satisfy the interface: the frame is owned by the instance's unique_ptr and
	// nothing here deletes it when the count reaches zero.
	uint32 PLUGIN_API addRef () override { return ++references; }
	uint32 PLUGIN_API release () override { return --references; }

private:
	HostContext& context;
	std::atomic<uint32> references {0};
};

//--- PluginInstance ------------------------------------------------------

PluginInstance::PluginInstance (Module& module, HostContext& context)
: module (module), hostContext (context), frame (std::make_unique<PlugFrame> (context))
{
	// The default sink is installed at construction, so edits the controller performs before any
	// `routeEdits` call still reach `inputChanges`.
	routeEdits (nullptr);
}

void PluginInstance::routeEdits (ComponentHandler::PerformSink sink)
{
	if (sink)
	{
		handler.setPerformSink (std::move (sink));
		return;
	}
	// The lambda captures `this`, so it is valid only while this instance lives. Offset 0 applies
	// the edit from the block's first sample, and repeated edits of one parameter before a block
	// overwrite the same point.
	handler.setPerformSink ([this] (Vst::ParamID id, Vst::ParamValue value) {
		// A user's edit reaches the processor with the next block.
		inputChanges.addChange (id, 0, value);
	});
}

void PluginInstance::dropUnautomatableEdits ()
{
	std::vector<Vst::ParamID> ids;
	// Without a controller the loop does not run and `dropEditsOf` receives an empty list.
	const int32 count = controllerPtr ? controllerPtr->getParameterCount () : 0;
	for (int32 i = 0; i < count; ++i)
	{
		Vst::ParameterInfo info {};
		if (controllerPtr->getParameterInfo (i, info) == kResultOk &&
		    !(info.flags & Vst::ParameterInfo::kCanAutomate))
			ids.push_back (info.id);
	}
	handler.dropEditsOf (std::move (ids));
}

std::unique_ptr<PluginInstance> PluginInstance::create (Module& module, HostContext& context, const char* cid,
                                                        std::string& error)
{
	// `new` is needed because the constructor is private. On failure the unique_ptr destroys the
	// partly built instance, and the destructor terminates only what the flags mark as
	// initialised.
	std::unique_ptr<PluginInstance> instance (new PluginInstance (module, context));
	if (!instance->initialise (cid, error))
		return nullptr;
	return instance;
}

bool PluginInstance::initialise (const char* cid, std::string& error)
{
	componentPtr = module.createInstance<Vst::IComponent> (cid);
	if (!componentPtr)
	{
		error = "the factory cannot create the component";
		return false;
	}
	if (componentPtr->initialize (hostContext.unknown ()) != kResultOk)
	{
		error = "the component refused to initialise";
		return false;
	}
	// The flag is set at once, so the destructor terminates the component even when a later step
	// fails.
	componentInitialised = true;

	processorPtr = FUnknownPtr<Vst::IAudioProcessor> (componentPtr);
	if (!processorPtr)
	{
		error = "the component is not an audio processor";
		return false;
	}

	// A component that is its own controller is initialised once only.
	controllerPtr = FUnknownPtr<Vst::IEditController> (componentPtr);
	if (controllerPtr)
	{
		// The same object serves as controller, so it is neither created nor initialised a second
		// time, and `controllerInitialised` stays false.
		singleComponent = true;
	}
	else
	{
		TUID controllerCid;
		// Only `kResultTrue` counts; any other result leaves `controllerPtr` null and creation
		// fails just below.
		if (componentPtr->getControllerClassId (controllerCid) == kResultTrue)
			controllerPtr = module.createInstance<Vst::IEditController> (reinterpret_cast<const char*> (controllerCid));
		if (!controllerPtr)
		{
			error = "the factory cannot create the component's controller";
			return false;
		}
		if (controllerPtr->initialize (hostContext.unknown ()) != kResultOk)
		{
			error = "the controller refused to initialise";
			return false;
		}
		controllerInitialised = true;
	}
	// The handler is a member and lives as long as the instance; the destructor unsets it before
	// terminating the controller.
	controllerPtr->setComponentHandler (&handler);

	if (!singleComponent)
	{
		componentConnection = FUnknownPtr<Vst::IConnectionPoint> (componentPtr);
		controllerConnection = FUnknownPtr<Vst::IConnectionPoint> (controllerPtr);
		// Both sides are connected to each other only when both expose a connection point.
		if (componentConnection && controllerConnection)
		{
			componentConnection->connect (controllerConnection);
			controllerConnection->connect (componentConnection);
		}
	}

	// The controller learns the component's state, as after loading a project.
	MemoryStream stream;
	// If the component has no state to give, the controller is not told and creation still
	// succeeds.
	if (componentPtr->getState (&stream) == kResultOk)
	{
		// `getState` leaves the position at the end of what it wrote, so the stream is rewound
		// before the controller reads it.
		stream.seek (0, IBStream::kIBSeekSet, nullptr);
		controllerPtr->setComponentState (&stream);
	}
	return true;
}

PluginInstance::~PluginInstance ()
{
	// Teardown runs in reverse of setup: the view and processing go first, then the connections
	// and the handler. The controller is terminated before the component, and a single-component
	// object is terminated once only, through the component.
	closeEditorFrame ();
	unprepare ();
	if (componentConnection && controllerConnection)
	{
		componentConnection->disconnect (controllerConnection);
		controllerConnection->disconnect (componentConnection);
	}
	componentConnection = nullptr;
	controllerConnection = nullptr;
	if (controllerPtr)
		controllerPtr->setComponentHandler (nullptr);
	if (controllerInitialised)
		controllerPtr->terminate ();
	if (componentInitialised)
		componentPtr->terminate ();
	controllerPtr = nullptr;
	processorPtr = nullptr;
	componentPtr = nullptr;
}

bool PluginInstance::prepare (const ProcessConfig& config, std::string& error)
{
	// Any earlier preparation is undone first, so `prepare` can be called again with a new
	// configuration. An invalid configuration therefore leaves the instance unprepared.
	unprepare ();
	if (config.sampleRate <= 0.0 || config.maxBlockSize <= 0)
	{
		error = "invalid process configuration";
		return false;
	}
	processConfig = config;

	// Every audio and event bus is activated in both directions.
	for (Vst::MediaType type : {Vst::kAudio, Vst::kEvent})
	{
		for (Vst::BusDirection direction : {Vst::kInput, Vst::kOutput})
		{
			const int32 count = componentPtr->getBusCount (type, direction);
			for (int32 index = 0; index < count; ++index)
				componentPtr->activateBus (type, direction, index, true);
		}
	}

	// Offer the plug-in its own arrangements, then build buffers for what it settled on.
	const int32 inputCount = componentPtr->getBusCount (Vst::kAudio, Vst::kInput);
	const int32 outputCount = componentPtr->getBusCount (Vst::kAudio, Vst::kOutput);
	// Stereo is the default for any bus whose arrangement cannot be read.
	std::vector<Vst::SpeakerArrangement> inputArrangements (static_cast<size_t> (inputCount), Vst::SpeakerArr::kStereo);
	std::vector<Vst::SpeakerArrangement> outputArrangements (static_cast<size_t> (outputCount), Vst::SpeakerArr::kStereo);
	for (int32 i = 0; i < inputCount; ++i)
		processorPtr->getBusArrangement (Vst::kInput, i, inputArrangements[static_cast<size_t> (i)]);
	for (int32 i = 0; i < outputCount; ++i)
		processorPtr->getBusArrangement (Vst::kOutput, i, outputArrangements[static_cast<size_t> (i)]);
	// The plug-in is offered its own current arrangements and the result is ignored. Reading them
	// back afterwards makes the buffers follow what it settled on, even if it refused.
	processorPtr->setBusArrangements (inputArrangements.data (), inputCount, outputArrangements.data (), outputCount);
	for (int32 i = 0; i < inputCount; ++i)
		processorPtr->getBusArrangement (Vst::kInput, i, inputArrangements[static_cast<size_t> (i)]);
	for (int32 i = 0; i < outputCount; ++i)
		processorPtr->getBusArrangement (Vst::kOutput, i, outputArrangements[static_cast<size_t> (i)]);

	// This host processes only 32-bit floats.
	if (processorPtr->canProcessSampleSize (Vst::kSample32) != kResultTrue)
	{
		error = "the processor cannot process 32-bit samples";
		return false;
	}
	Vst::ProcessSetup setup {};
	setup.processMode = config.processMode;
	setup.symbolicSampleSize = Vst::kSample32;
	setup.maxSamplesPerBlock = config.maxBlockSize;
	setup.sampleRate = config.sampleRate;
	if (processorPtr->setupProcessing (setup) != kResultOk)
	{
		error = "the processor refused the process setup";
		return false;
	}

	// Each bus gets one contiguous block with its channels back to back: 2 channels at a maximum
	// of 512 give 1024 floats, with channel pointers at offsets 0 and 512. These vectors are not
	// resized until the next `prepare`, so `channelBuffers32` stays valid until then.
	const auto makeBuffers = [&config] (const std::vector<Vst::SpeakerArrangement>& arrangements,
	                                    std::vector<std::vector<float>>& storage,
	                                    std::vector<std::vector<float*>>& pointers,
	                                    std::vector<Vst::AudioBusBuffers>& buses) {
		storage.assign (arrangements.size (), {});
		pointers.assign (arrangements.size (), {});
		buses.assign (arrangements.size (), Vst::AudioBusBuffers ());
		for (size_t bus = 0; bus < arrangements.size (); ++bus)
		{
			const int32 channels = Vst::SpeakerArr::getChannelCount (arrangements[bus]);
			storage[bus].assign (static_cast<size_t> (channels) * static_cast<size_t> (config.maxBlockSize), 0.0f);
			for (int32 c = 0; c < channels; ++c)
				pointers[bus].push_back (storage[bus].data () + static_cast<size_t> (c) * config.maxBlockSize);
			buses[bus].numChannels = channels;
			buses[bus].silenceFlags = 0;
			// A bus with no channels gets a null channel array.
			buses[bus].channelBuffers32 = pointers[bus].empty () ? nullptr : pointers[bus].data ();
		}
	};
	makeBuffers (inputArrangements, inputStorage, inputPointers, inputs);
	makeBuffers (outputArrangements, outputStorage, outputPointers, outputs);

	// The buffers exist before activation. If `setActive` fails, `prepared` stays false, so
	// `unprepare` does not deactivate.
	if (componentPtr->setActive (true) != kResultOk)
	{
		error = "the component refused to activate";
		return false;
	}
	// `prepared` is set before `setProcessing`, so the `unprepare` on failure below deactivates
	// the component.
	prepared = true;
	const tresult started = processorPtr->setProcessing (true);
	// `kNotImplemented` is accepted as started.
	if (started != kResultOk && started != kNotImplemented)
	{
		error = "the processor refused to start processing";
		unprepare ();
		return false;
	}
	processing = true;
	// Changes and events queued before preparation are discarded.
	inputChanges.clear ();
	outputChanges.clear ();
	inputEventList.clear ();
	outputEventList.clear ();
	return true;
}

void PluginInstance::unprepare ()
{
	// Processing is stopped before the component is deactivated, the reverse of `prepare`.
	if (processing)
		processorPtr->setProcessing (false);
	processing = false;
	if (prepared)
		componentPtr->setActive (false);
	prepared = false;
}

const Vst::AudioBusBuffers& PluginInstance::outputBus (int32 bus) const
{
	// `at` throws `std::out_of_range` for a bus index outside the prepared outputs.
	return outputs.at (static_cast<size_t> (bus));
}

const float* PluginInstance::outputChannel (int32 bus, int32 channel) const
{
	const Vst::AudioBusBuffers& buffers = outputBus (bus);
	// Unlike a bad bus, a bad channel gives null instead of throwing.
	if (channel < 0 || channel >= buffers.numChannels)
		return nullptr;
	return buffers.channelBuffers32[channel];
}

void PluginInstance::updateContext (int32 /*frames*/)
{
	using Context = Vst::ProcessContext;
	// Every block marks these fields as valid, and `kPlaying` is added only while the transport
	// plays. The cycle is reported as 0 to 0 without `kCycleActive`.
	context.state = Context::kTempoValid | Context::kTimeSigValid | Context::kProjectTimeMusicValid |
	                Context::kBarPositionValid | Context::kContTimeValid | Context::kSystemTimeValid;
	if (transportState.playing)
		context.state |= Context::kPlaying;
	context.sampleRate = processConfig.sampleRate;
	context.projectTimeSamples = transportState.projectTimeSamples;
	// System time is `steady_clock` nanoseconds since that clock's epoch.
	context.systemTime = std::chrono::duration_cast<std::chrono::nanoseconds> (
	                         std::chrono::steady_clock::now ().time_since_epoch ())
	                         .count ();
	context.continousTimeSamples = transportState.continuousTimeSamples;
	context.projectTimeMusic = transportState.projectTimeMusic;
	context.barPositionMusic = transportState.barPositionMusic;
	context.cycleStartMusic = 0.0;
	context.cycleEndMusic = 0.0;
	context.tempo = transportState.tempo;
	context.timeSigNumerator = transportState.timeSigNumerator;
	context.timeSigDenominator = transportState.timeSigDenominator;
}

void PluginInstance::advanceTransport (int32 frames)
{
	// Continuous time moves with every block, playing or not; project time and bar position move
	// only while playing.
	transportState.continuousTimeSamples += frames;
	if (!transportState.playing)
		return;
	transportState.projectTimeSamples += frames;
	// At 48000 Hz and 120 BPM, a block of 512 frames adds 512 / 48000 * 2 ≈ 0.0213 quarters.
	// `process` runs only when prepared, and `prepare` rejects a rate that is not positive.
	transportState.projectTimeMusic += frames / processConfig.sampleRate * transportState.tempo / 60.0;
	const double bar = transportState.quartersPerBar ();
	if (bar > 0.0)
		transportState.barPositionMusic = std::floor (transportState.projectTimeMusic / bar) * bar;
}

tresult PluginInstance::process (int32 frames)
{
	// A block of 0 frames is allowed, and a longer block than the prepared maximum is refused
	// before it could overrun the channel buffers.
	if (!prepared || frames < 0 || frames > processConfig.maxBlockSize)
		return kInvalidArgument;

	for (size_t bus = 0; bus < inputs.size (); ++bus)
	{
		std::fill (inputStorage[bus].begin (), inputStorage[bus].end (), 0.0f);
		// This host feeds no input audio: each block zeroes the inputs and marks every channel
		// silent. For example, 2 channels give (1 << 2) - 1 = 3. At 64 or more channels the shift
		// would overflow, so every bit is set instead.
		inputs[bus].silenceFlags = inputs[bus].numChannels >= 64 ? ~uint64 (0) : (uint64 (1) << inputs[bus].numChannels) - 1;
	}
	for (Vst::AudioBusBuffers& bus : outputs)
		bus.silenceFlags = 0;
	// The output queues are emptied before the call, so afterwards they hold only this block's
	// output.
	outputChanges.clear ();
	outputEventList.clear ();
	updateContext (frames);

	Vst::ProcessData data;
	data.processMode = processConfig.processMode;
	data.symbolicSampleSize = Vst::kSample32;
	data.numSamples = frames;
	data.numInputs = static_cast<int32> (inputs.size ());
	data.numOutputs = static_cast<int32> (outputs.size ());
	data.inputs = inputs.empty () ? nullptr : inputs.data ();
	data.outputs = outputs.empty () ? nullptr : outputs.data ();
	data.inputParameterChanges = &inputChanges;
	data.outputParameterChanges = &outputChanges;
	data.inputEvents = &inputEventList;
	data.outputEvents = &outputEventList;
	data.processContext = &context;

	const tresult result = processorPtr->process (data);

	// The inputs are consumed and the transport advances whatever `process` returned.
	inputChanges.clear ();
	inputEventList.clear ();
	advanceTransport (frames);
	return result;
}

namespace {

// The state `object` (component or controller) writes into a memory stream.
template <typename Object>
bool stateOf (Object* object, std::vector<char>& data)
{
	// After `getState` the stream's position is the number of bytes written, so `tell` gives the
	// size that `data` copies.
	MemoryStream stream;
	if (object->getState (&stream) != kResultOk)
		return false;
	int64 size = 0;
	stream.tell (&size);
	data.assign (stream.getData (), stream.getData () + size);
	return true;
}

// Puts `data` into `stream` and goes back to its start, ready to be read as a state.
void loadStream (MemoryStream& stream, const std::vector<char>& data)
{
	int32 written = 0;
	stream.write (const_cast<char*> (data.data ()), static_cast<int32> (data.size ()), &written);
	// Rewinding lets the reader start at the first byte rather than at the end of what was
	// written.
	stream.seek (0, IBStream::kIBSeekSet, nullptr);
}

}  // namespace

bool PluginInstance::getComponentState (std::vector<char>& data)
{
	return stateOf (componentPtr.get (), data);
}

bool PluginInstance::setComponentState (const std::vector<char>& data)
{
	MemoryStream stream;
	loadStream (stream, data);
	// When the component refuses the state, the controller is not told.
	if (componentPtr->setState (&stream) != kResultOk)
		return false;
	// The same bytes are read again from the start, this time by the controller.
	stream.seek (0, IBStream::kIBSeekSet, nullptr);
	controllerPtr->setComponentState (&stream);
	return true;
}

bool PluginInstance::getControllerState (std::vector<char>& data)
{
	return stateOf (controllerPtr.get (), data);
}

bool PluginInstance::setControllerState (const std::vector<char>& data)
{
	MemoryStream stream;
	loadStream (stream, data);
	// Only the controller's own state is set; the component is left untouched.
	return controllerPtr->setState (&stream) == kResultOk;
}

tresult PluginInstance::notifyComponent (Vst::IMessage* message)
{
	// `kNoInterface` when this side exposes no connection point, as in the single-component case,
	// where neither pointer is set.
	return componentConnection ? componentConnection->notify (message) : kNoInterface;
}

tresult PluginInstance::notifyController (Vst::IMessage* message)
{
	return controllerConnection ? controllerConnection->notify (message) : kNoInterface;
}

bool PluginInstance::openEditorFrame ()
{
	// A second call keeps the existing view and succeeds without creating another.
	if (viewPtr)
		return true;
	// `owned` takes over the reference `createView` returns; a controller without an editor
	// returns null.
	viewPtr = owned (controllerPtr->createView (Vst::ViewType::kEditor));
	if (!viewPtr)
		return false;
	// The view gets a frame but is never attached to a window, and the result of `setFrame` is
	// ignored.
	viewPtr->setFrame (frame.get ());
	return true;
}

void PluginInstance::closeEditorFrame ()
{
	if (!viewPtr)
		return;
	// The frame is taken back before the view is released, so the view keeps no pointer to the
	// frame.
	viewPtr->setFrame (nullptr);
	viewPtr = nullptr;
}

}  // namespace skinthunder::vst3host
