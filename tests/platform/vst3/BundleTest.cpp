// The real test bundle, built with the layer and loaded through the host: factory, processing,
// parameters, state, messages, timers on the host's run loop, and a process path that does
// not allocate.

#include "tests/platform/vst3/testplugin/TestPluginIds.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/FactoryChecks.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/Module.h"
#include "tools/vst3host/PluginInstance.h"
#include "tools/vst3host/Render.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Steinberg;
using namespace skinthunder::vst3host;
namespace tp = skinthunder::testplugin;

// Both paths are build definitions: kBundle is the bundle directory that Bundle loads by default,
// and kBinary is the shared library inside it, which the hand-loading test opens directly.
const char* const kBundle = SKINTHUNDER_TEST_BUNDLE;
const char* const kBinary = SKINTHUNDER_TEST_BUNDLE_BINARY;

// Builds the 16 bytes of a class id from its four words with the SDK's INLINE_UID, so the byte
// order matches what the factory reports and a whole id compares with one std::array equality.
std::array<char, 16> cidOf (const uint32 (&words)[4])
{
	const TUID tuid = INLINE_UID (words[0], words[1], words[2], words[3]);
	std::array<char, 16> result;
	std::memcpy (result.data (), tuid, 16);
	return result;
}

// memcpy reads T from any offset without alignment concerns; the value is taken in the host's byte
// order, and the caller must keep offset + sizeof (T) inside bytes.
template <class T>
T readLittleEndian (const std::vector<char>& bytes, size_t offset)
{
	T value {};
	std::memcpy (&value, bytes.data () + offset, sizeof (T));
	return value;
}

// Mirrors the test controller's saved state: four int64 counters at offsets 0, 8, 16 and 24, an
// int32 length at 32, then that many bytes of resource path from offset 36.
struct ControllerCounters
{
	int64 ticksReceived;
	int64 lastTickCount;
	int64 lastAckCount;
	int64 gainNotifications;
	std::string resources;
};

// A state shorter than the 36-byte header yields -1 in every counter and an empty path, so checks
// on a missing state fail visibly instead of reading past the buffer.
ControllerCounters readControllerState (PluginInstance& instance)
{
	std::vector<char> state;
	EXPECT_TRUE (instance.getControllerState (state));
	if (state.size () < 36)
		return {-1, -1, -1, -1, {}};
	const auto length = readLittleEndian<int32> (state, 32);
	return {readLittleEndian<int64> (state, 0), readLittleEndian<int64> (state, 8), readLittleEndian<int64> (state, 16),
	        readLittleEndian<int64> (state, 24), std::string (state.data () + 36, static_cast<size_t> (length))};
}

// Returns the largest absolute value among the first count samples, or 0 when count is 0, so a
// result of exactly 0.0f means every sample was silent.
float peak (const float* samples, size_t count)
{
	float result = 0.0f;
	for (size_t i = 0; i < count; ++i)
		result = std::max (result, std::fabs (samples[i]));
	return result;
}

// Everything a test needs from one loaded bundle and one instance of its audio module.
class Bundle
{
public:
	// Failures are non-fatal expectations that leave module or instance null, so each test asserts
	// on them before use; the instance is made from the module's audio-effect class.
	explicit Bundle (HostContext::Options options = {}, bool giveFactoryContext = true, const std::string& path = kBundle)
	: context (options)
	{
		std::string error;
		// With giveFactoryContext false the factory receives nullptr instead of the host context,
		// so the plug-in must find the host's run loop through initialize or the editor frame.
		module = Module::load (path, error, giveFactoryContext ? context.unknown () : nullptr);
		EXPECT_TRUE (module) << error;
		if (!module)
			return;
		const ClassInfo* audio = module->findClass (kVstAudioEffectClass);
		EXPECT_NE (audio, nullptr);
		if (audio)
			instance = PluginInstance::create (*module, context, audio->cid.data (), error);
		EXPECT_TRUE (instance) << error;
	}

	// The instance goes before the module that holds its code, and only after both are gone do the
	// host's counts show whether the plug-in left timers, handlers or references behind.
	~Bundle ()
	{
		instance.reset ();
		module.reset ();
		// Nothing of the plug-in may stay on the host's objects once it is gone.
		EXPECT_EQ (context.runLoop ().timerCount (), 0u);
		EXPECT_EQ (context.runLoop ().eventHandlerCount (), 0u);
		// A reference count of zero on both the run loop and the context means every reference the
		// plug-in took on a host object was given back.
		EXPECT_EQ (context.runLoop ().referenceCount (), 0u);
		EXPECT_EQ (context.referenceCount (), 0u);
	}

	// The block size set here is an upper bound: a later process call with more frames is refused,
	// as the note test shows with 1024 frames against 256.
	bool prepare (double rate = 48000.0, int32 block = 256)
	{
		ProcessConfig config;
		config.sampleRate = rate;
		config.maxBlockSize = block;
		std::string error;
		const bool ok = instance->prepare (config, error);
		EXPECT_TRUE (ok) << error;
		return ok;
	}

	RunLoop& runLoop () { return context.runLoop (); }

	// Declared before module and instance, the context is built first and destroyed last, so it
	// outlives every plug-in object even without the destructor's explicit resets.
	HostContext context;
	std::unique_ptr<Module> module;
	std::unique_ptr<PluginInstance> instance;
};

//--- Factory ------------------------------------------------------------------

TEST (BundleFactoryTest, DescribesItsTwoClassesThroughTheFactoryInterfaces)
{
	Bundle bundle;
	ASSERT_TRUE (bundle.module);
	Module& module = *bundle.module;
	EXPECT_EQ (module.factoryInfo ().vendor, tp::kVendor);
	EXPECT_EQ (module.factoryInfo ().flags, PFactoryInfo::kUnicode);
	ASSERT_NE (module.factory3 (), nullptr);
	// The checks below rely on this order: index 0 is the processor and index 1 is the controller.
	ASSERT_EQ (module.classes ().size (), 2u);

	const ClassInfo& processor = module.classes ()[0];
	EXPECT_EQ (processor.cid, cidOf (tp::kProcessorUid));
	EXPECT_EQ (processor.cardinality, PClassInfo::kManyInstances);
	EXPECT_EQ (processor.category, kVstAudioEffectClass);
	EXPECT_EQ (processor.name, tp::kProcessorName);
	EXPECT_EQ (processor.classFlags, static_cast<uint32> (Vst::kDistributable));
	EXPECT_EQ (processor.subCategories, tp::kSubCategories);
	// The class vendor is expected to be empty; the vendor is checked only on the factory info
	// above.
	EXPECT_EQ (processor.vendor, "");
	EXPECT_EQ (processor.version, tp::kVersion);
	EXPECT_EQ (processor.sdkVersion, kVstVersionString);

	const ClassInfo& controller = module.classes ()[1];
	EXPECT_EQ (controller.cid, cidOf (tp::kControllerUid));
	EXPECT_EQ (controller.category, kVstComponentControllerClass);
	EXPECT_EQ (controller.name, tp::kControllerName) << "UTF-8 to UTF-16 in the module and back in the host";
	EXPECT_EQ (controller.classFlags, 0u);

	PClassInfo first;
	ASSERT_EQ (module.factory ()->getClassInfo (0, &first), kResultOk);
	EXPECT_STREQ (first.name, tp::kProcessorName);
	// Index 2 is one past the last of the two classes, so the factory refuses it instead of
	// filling first.
	EXPECT_EQ (module.factory ()->getClassInfo (2, &first), kInvalidArgument);

	// The component names its controller class.
	TUID controllerCid;
	ASSERT_EQ (bundle.instance->component ()->getControllerClassId (controllerCid), kResultTrue);
	EXPECT_EQ (std::memcmp (controllerCid, controller.cid.data (), 16), 0);
}

TEST (BundleFactoryTest, GetPluginFactoryTwiceGivesTheSameFactoryWithOneMoreReference)
{
	Bundle bundle;
	ASSERT_TRUE (bundle.module);
	skinthunder::test::expectGetPluginFactoryToShareTheHeldFactory (*bundle.module);
}

// The module loaded by hand, without the host's Module: its last factory reference must
// leave no dangling factory behind for the next GetPluginFactory.
TEST (BundleFactoryTest, FactoryIsBuiltAnewAfterItsLastRelease)
{
	// The library is opened directly with RTLD_LOCAL so the test alone controls entries, exits and
	// factory references, and no symbol of the library becomes visible globally.
	void* library = dlopen (kBinary, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE (library, nullptr) << dlerror ();
	auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (library, "ModuleEntry"));
	auto exit = reinterpret_cast<bool (*) ()> (dlsym (library, "ModuleExit"));
	auto getFactory = reinterpret_cast<GetFactoryProc> (dlsym (library, "GetPluginFactory"));
	ASSERT_TRUE (entry && exit && getFactory);
	// Besides ModuleEntry and ModuleExit, the InitDll and ExitDll aliases must be exported too.
	for (const char* alias : {"InitDll", "ExitDll"})
		EXPECT_NE (dlsym (library, alias), nullptr) << alias;
	// This is the mangled name of Steinberg::gPluginFactory; dlsym finding it would mean the SDK's
	// global is visible outside the library.
	EXPECT_EQ (dlsym (library, "_ZN9Steinberg14gPluginFactoryE"), nullptr) << "only the entry points are exported";

	// Two entries must be matched by two exits; the third exit below must then fail because the
	// nesting count is used up.
	ASSERT_TRUE (entry (library));
	ASSERT_TRUE (entry (library)) << "entries nest";
	IPluginFactory* factory = getFactory ();
	ASSERT_NE (factory, nullptr);
	// The factory handed out holds a single reference, so this release takes it to 0 and ends it;
	// the next GetPluginFactory must therefore build a new factory instead of handing back the old
	// pointer.
	EXPECT_EQ (factory->release (), 0u);
	IPluginFactory* rebuilt = getFactory ();
	ASSERT_NE (rebuilt, nullptr);
	EXPECT_EQ (rebuilt->countClasses (), 2);
	// addRef returns the new count: the fresh factory's one reference plus this one makes 2, and
	// the two releases below bring it back to 0.
	EXPECT_EQ (rebuilt->addRef (), 2u) << "a new factory starts with one reference";
	rebuilt->release ();
	EXPECT_EQ (rebuilt->release (), 0u);
	EXPECT_TRUE (exit ());
	EXPECT_TRUE (exit ());
	EXPECT_FALSE (exit ()) << "more exits than entries";
	dlclose (library);
}

TEST (BundleFactoryTest, LoadsFromTheSharedLibraryPathToo)
{
	// The path is the shared library instead of the bundle; canonical paths are compared so that
	// symlinks or relative parts do not matter.
	Bundle bundle ({}, true, kBinary);
	ASSERT_TRUE (bundle.instance);
	EXPECT_EQ (std::filesystem::canonical (bundle.module->binaryPath ()), std::filesystem::canonical (kBinary));
}

TEST (BundleFactoryTest, ModuleFindsItsBundleResources)
{
	Bundle bundle;
	ASSERT_TRUE (bundle.instance);
	// The controller puts the resource folder it found through the module into its state, so the
	// state shows where the module looked.
	const std::string resources = readControllerState (*bundle.instance).resources;
	EXPECT_EQ (resources, (std::filesystem::canonical (kBundle) / "Contents" / "Resources").string ());
	EXPECT_TRUE (std::filesystem::is_regular_file (std::filesystem::path (resources) / "readme.txt"));
}

//--- Processing -----------------------------------------------------------------

// Frequency from the upward zero crossings between the first and the last one.
double measureFrequency (const std::vector<float>& samples, double rate)
{
	long first = -1, last = -1, crossings = 0;
	for (size_t i = 1; i < samples.size (); ++i)
	{
		if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
		{
			if (first < 0)
				first = static_cast<long> (i);
			last = static_cast<long> (i);
			++crossings;
		}
	}
	if (crossings < 2)
		return 0.0;
	return (crossings - 1) * rate / static_cast<double> (last - first);
}

TEST (BundleProcessTest, NoteSoundsASineOnBusOneAtItsPitchAndLeavesBusTwoSilent)
{
	struct Case
	{
		int note;
		double frequency;
	};
	// Each case gets a fresh bundle so no voice carries over; the pitches follow note 69 = 440 Hz
	// with one octave per 12 notes, so 57 gives 220, 81 gives 880 and 60 about 261.63.
	for (const Case c : {Case {69, 440.0}, Case {57, 220.0}, Case {81, 880.0}, Case {60, 261.6256}})
	{
		SCOPED_TRACE (c.note);
		Bundle bundle;
		ASSERT_TRUE (bundle.instance);
		ASSERT_TRUE (bundle.prepare (48000.0, 256));
		PluginInstance& instance = *bundle.instance;
		ASSERT_EQ (instance.outputBusCount (), 2);
		EXPECT_EQ (instance.outputBus (0).numChannels, 2);
		EXPECT_EQ (instance.outputBus (1).numChannels, 2);

		ASSERT_EQ (instance.process (256), kResultOk);
		// silenceFlags holds one bit per channel, so 3 marks both channels of bus one as silent.
		EXPECT_EQ (instance.outputBus (0).silenceFlags, 3u) << "no note yet";

		RenderOptions options;
		options.seconds = 1.0;
		// The note starts at 0 s with velocity 127 and lasts 2 s, longer than the one-second
		// render, so it sounds throughout.
		options.notes = {{0.0, c.note, 127, 2.0}};
		RenderResult result;
		std::string error;
		ASSERT_TRUE (render (instance, bundle.runLoop (), options, result, error)) << error;
		EXPECT_EQ (instance.outputBus (0).silenceFlags, 0u);
		EXPECT_EQ (instance.outputBus (1).silenceFlags, 3u);

		const std::vector<float>& left = result.buses[0][0];
		EXPECT_NEAR (measureFrequency (left, 48000.0), c.frequency, 0.5);
		// At full velocity the sine's peak equals the default gain.
		EXPECT_NEAR (peak (left.data (), left.size ()), tp::kDefaultGain, 1e-3);
		// The right channel must match the left sample for sample.
		EXPECT_EQ (result.buses[0][1], left);
		for (const std::vector<float>& channel : result.buses[1])
			EXPECT_EQ (peak (channel.data (), channel.size ()), 0.0f);
	}
}

TEST (BundleProcessTest, NoteStartsAtItsSampleAndStopsAtItsNoteOff)
{
	Bundle bundle;
	ASSERT_TRUE (bundle.instance);
	ASSERT_TRUE (bundle.prepare (48000.0, 256));
	PluginInstance& instance = *bundle.instance;
	// In a 256-frame block, frames 0 to 99 are silent, 100 to 199 sound, and the last 56 frames,
	// 200 to 255, are silent again.
	instance.inputEvents ().addNoteOn (100, 69, 1.0f);
	instance.inputEvents ().addNoteOff (200, 69);
	ASSERT_EQ (instance.process (256), kResultOk);
	const float* left = instance.outputChannel (0, 0);
	EXPECT_EQ (peak (left, 100), 0.0f);
	EXPECT_GT (peak (left + 100, 100), 0.1f);
	EXPECT_EQ (peak (left + 200, 56), 0.0f);
	EXPECT_EQ (instance.inputEvents ().getEventCount (), 0) << "the host empties its input list after a block";
	EXPECT_EQ (instance.process (1024), kInvalidArgument) << "more than the prepared block size";
}

TEST (BundleProcessTest, GainChangesThroughTheParameterQueueScaleTheVoice)
{
	Bundle bundle;
	ASSERT_TRUE (bundle.instance);
	ASSERT_TRUE (bundle.prepare (48000.0, 512));
	PluginInstance& instance = *bundle.instance;
	instance.inputEvents ().addNoteOn (0, 69, 1.0f);
	// A point at offset 0 sets the gain before the first sample, and velocity 1.0 makes the whole
	// block's peak equal that gain.
	instance.inputParameterChanges ().addChange (tp::kGainId, 0, 0.25);
	ASSERT_EQ (instance.process (512), kResultOk);
	EXPECT_NEAR (peak (instance.outputChannel (0, 0), 512), 0.25f, 1e-3);

	instance.inputParameterChanges ().addChange (tp::kGainId, 0, 0.8);
	ASSERT_EQ (instance.process (512), kResultOk);
	EXPECT_NEAR (peak (instance.outputChannel (0, 0), 512), 0.8f, 1e-3);
	ASSERT_EQ (instance.process (512), kResultOk);
	EXPECT_NEAR (peak (instance.outputChannel (0, 0), 512), 0.8f, 1e-3) << "the value holds without new points";
}

TEST (BundleProcessTest, ControllerEditsAreRecordedAndReachTheProcessor)
{
	Bundle bundle;
	ASSERT_TRUE (bundle.instance);
	ASSERT_TRUE (bundle.prepare (48000.0, 512));
	PluginInstance& instance = *bundle.instance;
	// The message makes the controller perform a full begin, perform and end edit through the
	// component handler, which records each call for the checks below.
	auto message = bundle.context.createMessage (tp::kEditGainMessage);
	message->getAttributes ()->setFloat ("value", 0.125);
	ASSERT_EQ (instance.notifyController (message), kResultOk);

	using Kind = ComponentHandler::Edit::Kind;
	const auto& edits = instance.componentHandler ().edits ();
	ASSERT_EQ (edits.size (), 3u);
	EXPECT_EQ (edits[0].kind, Kind::Begin);
	EXPECT_EQ (edits[1].kind, Kind::Perform);
	EXPECT_EQ (edits[1].value, 0.125);
	EXPECT_EQ (edits[2].kind, Kind::End);
	for (const auto& edit : edits)
		EXPECT_EQ (edit.id, tp::kGainId);
	EXPECT_EQ (instance.controller ()->getParamNormalized (tp::kGainId), 0.125);
	EXPECT_EQ (readControllerState (instance).gainNotifications, 1)
	    << "the parameter's dependents hear of the change through the module's update handler";

	// The test queues no parameter change here, so the 0.125 peak shows that the recorded edit
	// reached the processor.
	instance.inputEvents ().addNoteOn (0, 69, 1.0f);
	ASSERT_EQ (instance.process (512), kResultOk);
	EXPECT_NEAR (peak (instance.outputChannel (0, 0), 512), 0.125f, 1e-3);
}

TEST (BundleProcessTest, ProcessContextFollowsThePlayingTransport)
{
	Bundle bundle;
	ASSERT_TRUE (bundle.instance);
	// At 48000 Hz a 24000-frame block is half a second, which is one quarter note at 120 BPM.
	ASSERT_TRUE (bundle.prepare (48000.0, 24000));
	PluginInstance& instance = *bundle.instance;
	instance.transport ().tempo = 120.0;  // one quarter note = 24000 samples
	instance.transport ().timeSigNumerator = 3;
	instance.transport ().timeSigDenominator = 4;
	ASSERT_EQ (instance.process (24000), kResultOk);
	EXPECT_EQ (instance.processContext ().projectTimeSamples, 0) << "the transport stands still";
	EXPECT_EQ (instance.processContext ().state & Vst::ProcessContext::kPlaying, 0u);

	instance.transport ().playing = true;
	// One stopped block and seven playing blocks come before the last one. The last block's
	// context therefore starts at 7 × 24000 samples, which is 7 quarters, and bars of 3 quarters
	// begin at 0, 3 and 6. Continuous time counts all 8 earlier blocks, playing or not, and the
	// transport itself has advanced by the 8 playing blocks.
	for (int block = 0; block < 8; ++block)
		ASSERT_EQ (instance.process (24000), kResultOk);
	const Vst::ProcessContext& context = instance.processContext ();
	EXPECT_NE (context.state & Vst::ProcessContext::kPlaying, 0u);
	EXPECT_EQ (context.projectTimeSamples, 7 * 24000);
	EXPECT_DOUBLE_EQ (context.projectTimeMusic, 7.0);
	EXPECT_DOUBLE_EQ (context.barPositionMusic, 6.0) << "bars of three quarters";
	EXPECT_EQ (context.continousTimeSamples, 8 * 24000);
	EXPECT_EQ (context.tempo, 120.0);
	EXPECT_EQ (context.timeSigNumerator, 3);
	EXPECT_EQ (context.sampleRate, 48000.0);
	EXPECT_EQ (instance.transport ().projectTimeSamples, 8 * 24000);
}

TEST (BundleProcessTest, ProcessDoesNotAllocate)
{
	// Sanitizer builds replace the allocator, so there is no counting to rely on.
	if (!skinthunder::test::AllocationCounter::isAvailable ())
		GTEST_SKIP () << "allocation counting is not available in sanitizer builds";
	Bundle bundle;
	ASSERT_TRUE (bundle.instance);
	{
		// The counter sees allocations made inside the loaded bundle.
		skinthunder::test::AllocationCounter counter;
		// Without this positive count, the zero counts below would prove nothing.
		auto extra = bundle.module->createInstance<Vst::IComponent> (bundle.module->classes ()[0].cid.data ());
		EXPECT_GT (counter.count (), 0u);
	}
	ASSERT_TRUE (bundle.prepare (48000.0, 256));
	PluginInstance& instance = *bundle.instance;
	instance.transport ().playing = true;
	for (int block = 0; block < 8; ++block)
	{
		// Events and gain points are queued before the counter starts, so only process is
		// measured: each block has a new pitch at offset block × 10, its note-off at 200, and a
		// gain point of 0.1 × block.
		instance.inputEvents ().addNoteOn (block * 10, static_cast<int16> (60 + block), 0.8f);
		instance.inputEvents ().addNoteOff (200, static_cast<int16> (60 + block));
		instance.inputParameterChanges ().addChange (tp::kGainId, block, 0.1 * block);
		skinthunder::test::AllocationCounter counter;
		const tresult result = instance.process (256);
		EXPECT_EQ (counter.count (), 0u) << "block " << block;
		EXPECT_EQ (result, kResultOk);
	}
}

//--- State ----------------------------------------------------------------------

TEST (BundleStateTest, ComponentStateRoundTripsTheGainAndReachesTheController)
{
	std::vector<char> saved;
	{
		Bundle bundle;
		ASSERT_TRUE (bundle.instance);
		ASSERT_TRUE (bundle.prepare ());
		bundle.instance->inputParameterChanges ().addChange (tp::kGainId, 0, 0.3);
		ASSERT_EQ (bundle.instance->process (64), kResultOk);
		// The state is read after a process call has taken the 0.3 gain from the queue.
		ASSERT_TRUE (bundle.instance->getComponentState (saved));
	}
	// The component state is just the gain, as one double of 8 bytes.
	ASSERT_EQ (saved.size (), sizeof (double));
	EXPECT_EQ (readLittleEndian<double> (saved, 0), 0.3);

	Bundle restored;
	ASSERT_TRUE (restored.instance);
	EXPECT_EQ (restored.instance->controller ()->getParamNormalized (tp::kGainId), tp::kDefaultGain)
	    << "the controller got the new component's state at creation";
	// Setting the component state must also pass it on to the controller, as the next check shows.
	ASSERT_TRUE (restored.instance->setComponentState (saved));
	EXPECT_EQ (restored.instance->controller ()->getParamNormalized (tp::kGainId), 0.3);
	std::vector<char> again;
	ASSERT_TRUE (restored.instance->getComponentState (again));
	EXPECT_EQ (again, saved);

	ASSERT_TRUE (restored.prepare (48000.0, 512));
	restored.instance->inputEvents ().addNoteOn (0, 69, 1.0f);
	ASSERT_EQ (restored.instance->process (512), kResultOk);
	EXPECT_NEAR (peak (restored.instance->outputChannel (0, 0), 512), 0.3f, 1e-3);

	// Three bytes are shorter than the one double the state needs.
	EXPECT_FALSE (restored.instance->setComponentState ({1, 2, 3})) << "a truncated state is refused";
}

TEST (BundleStateTest, ControllerStateRoundTrips)
{
	std::vector<char> saved;
	{
		Bundle bundle;
		ASSERT_TRUE (bundle.instance);
		// pumpTimers (100) gives 10 ticks in the message tests, so 50 ms here gives 5.
		bundle.runLoop ().pumpTimers (50);
		ASSERT_TRUE (bundle.instance->getControllerState (saved));
	}
	Bundle restored;
	ASSERT_TRUE (restored.instance);
	ASSERT_TRUE (restored.instance->setControllerState (saved));
	std::vector<char> again;
	ASSERT_TRUE (restored.instance->getControllerState (again));
	EXPECT_EQ (again, saved);
	// The restored controller pumped no timers itself, so the 5 ticks come from the saved state.
	EXPECT_EQ (readControllerState (*restored.instance).ticksReceived, 5);
}

//--- Messages and timers --------------------------------------------------------

TEST (BundleMessageTest, TimerTicksReachTheControllerAndItsAnswersReachTheProcessor)
{
	Bundle bundle;
	ASSERT_TRUE (bundle.instance);
	bundle.runLoop ().pumpTimers (100);
	const ControllerCounters counters = readControllerState (*bundle.instance);
	EXPECT_EQ (counters.ticksReceived, 10);
	EXPECT_EQ (counters.lastTickCount, 10);
	// With 10 ticks, the last tick carries the answers to the 9 before it.
	EXPECT_EQ (counters.lastAckCount, 9) << "each tick carries the answers to the ticks before it";
}

// Where the host offers its run loop decides when the processor's timer (created in its
// constructor, before initialize) starts ticking.
TEST (BundleMessageTest, TimerTicksWhereverTheRunLoopComesFrom)
{
	struct Case
	{
		const char* name;
		bool runLoopInContext;
		bool factoryContext;
		int ticksBeforeEditor;  // after 100 ms
		int ticksWithEditor;    // after 100 ms more, with the editor's frame set
		int ticksAfterEditor;   // after 100 ms more, with the frame taken away
	};
	// With the run loop in the context, the timer ticks from creation and keeps ticking after the
	// frame is closed (10, 20, 30). Without it, the timer ticks only while the editor frame is set
	// (0, 10, 10). The factory context makes no difference, so the context given to initialize is
	// enough.
	const Case cases[] = {
	    {"factory host context", true, true, 10, 20, 30},
	    {"initialize context only", true, false, 10, 20, 30},
	    {"editor frame only", false, true, 0, 10, 10},
	    {"editor frame only, no factory context", false, false, 0, 10, 10},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.name);
		HostContext::Options options;
		options.offerRunLoop = c.runLoopInContext;
		Bundle bundle (options, c.factoryContext);
		ASSERT_TRUE (bundle.instance);
		bundle.runLoop ().pumpTimers (100);
		EXPECT_EQ (readControllerState (*bundle.instance).ticksReceived, c.ticksBeforeEditor);
		ASSERT_TRUE (bundle.instance->openEditorFrame ());
		bundle.runLoop ().pumpTimers (100);
		EXPECT_EQ (readControllerState (*bundle.instance).ticksReceived, c.ticksWithEditor);
		bundle.instance->closeEditorFrame ();
		bundle.runLoop ().pumpTimers (100);
		EXPECT_EQ (readControllerState (*bundle.instance).ticksReceived, c.ticksAfterEditor);
	}
}

TEST (BundleMessageTest, WithoutAnyRunLoopTheTimerNeverTicks)
{
	HostContext::Options options;
	options.offerRunLoop = false;
	Bundle bundle (options);
	ASSERT_TRUE (bundle.instance);
	// Even a full second of pumping registers no timer when neither the context nor an editor
	// frame offers a run loop.
	bundle.runLoop ().pumpTimers (1000);
	EXPECT_EQ (bundle.runLoop ().timerCount (), 0u);
	EXPECT_EQ (readControllerState (*bundle.instance).ticksReceived, 0);
}

}  // namespace
