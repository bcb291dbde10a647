// The VST3 layer linked straight into the test program: where timers find the host's run loop,
// the class factory, and the audio processor base. The host's run loop object stands in for a
// host's; it answers Linux::IRunLoop itself, so it also serves as a "host context" to offer.

#include "platform/vst3/AudioEffect.h"
#include "platform/vst3/HostRunLoop.h"
#include "platform/vst3/PluginFactory.h"
#include "platform/vst3/Timer.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/RunLoop.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace Steinberg;
using skinthunder::vst3host::HostContext;
using skinthunder::vst3host::RunLoop;

// A timer that counts its ticks and can act on a chosen tick.
struct CountingTimer
{
	// Members are initialised in declaration order, so `callback` exists before `Timer::create`
	// receives its address. Each tick increments `ticks` before `onTick` runs, so `onTick` sees
	// the count including the current tick.
	explicit CountingTimer (uint32 intervalMs = 10)
	: callback ([this] (Timer* timer) {
		  ++ticks;
		  if (onTick)
			  onTick (timer);
	  }),
	  timer (Timer::create (&callback, intervalMs))
	{
	}
	~CountingTimer ()
	{
		if (timer)
			timer->release ();
	}
	// Clears the pointer so the destructor does not release the timer a second time.
	void release ()
	{
		timer->release ();
		timer = nullptr;
	}

	int ticks = 0;
	std::function<void (Timer*)> onTick;
	TimerCallback callback;
	Timer* timer;
};

//--- Run-loop offers and timers -------------------------------------------

class RunLoopOfferTest : public ::testing::Test
{
protected:
	// Also checks that no run loop is offered after each test, so one test's offers cannot reach
	// the next.
	void TearDown () override
	{
		// Whatever a test did, the run loops hold no handler and no reference of the module's.
		EXPECT_EQ (first.timerCount (), 0u);
		EXPECT_EQ (second.timerCount (), 0u);
		EXPECT_EQ (first.eventHandlerCount (), 0u);
		EXPECT_EQ (first.referenceCount (), 0u);
		EXPECT_EQ (second.referenceCount (), 0u);
		EXPECT_EQ (getHostRunLoop (), nullptr);
	}

	RunLoop first;
	RunLoop second;
};

// Created before any run loop is offered, the timer is held back: 100 ms pass without a tick. Once
// offered, 100 ms at a 10 ms interval gives 10 ticks.
TEST_F (RunLoopOfferTest, TimerCreatedBeforeAnyRunLoopStartsWhenOneIsOffered)
{
	CountingTimer counter (10);
	first.pumpTimers (100);
	EXPECT_EQ (counter.ticks, 0);

	HostRunLoopOffer offer;
	ASSERT_TRUE (offer.offer (&first));
	EXPECT_TRUE (offer.isOffering ());
	EXPECT_EQ (getHostRunLoop (), &first);
	EXPECT_EQ (first.timerCount (), 1u);
	first.pumpTimers (100);
	EXPECT_EQ (counter.ticks, 10);
}

// Trace: `first` is offered, the timer is created, then `second` is offered. Pumping `second` for
// 50 ms gives 0 ticks and pumping `first` for 50 ms gives 5. After `first` is withdrawn the timer
// moves to `second`, and 30 ms adds 3, making 8. With no offer left, no loop ticks it. Re-offering
// `second` and pumping 20 ms adds 2, making 10.
TEST_F (RunLoopOfferTest, TimersStayOnOldestOfferMoveOnWithdrawalAndWaitWithoutAny)
{
	HostRunLoopOffer factoryOffer;
	HostRunLoopOffer frameOffer;
	ASSERT_TRUE (factoryOffer.offer (&first));
	CountingTimer counter (10);
	ASSERT_TRUE (frameOffer.offer (&second));

	second.pumpTimers (50);
	EXPECT_EQ (counter.ticks, 0) << "a newer offer must not take the timers over";
	first.pumpTimers (50);
	EXPECT_EQ (counter.ticks, 5);

	factoryOffer.withdraw ();
	EXPECT_EQ (first.timerCount (), 0u);
	EXPECT_EQ (second.timerCount (), 1u);
	second.pumpTimers (30);
	EXPECT_EQ (counter.ticks, 8);

	frameOffer.withdraw ();
	EXPECT_EQ (second.timerCount (), 0u);
	first.pumpTimers (100);
	second.pumpTimers (100);
	EXPECT_EQ (counter.ticks, 8) << "no run loop: no ticks";

	ASSERT_TRUE (frameOffer.offer (&second));
	second.pumpTimers (20);
	EXPECT_EQ (counter.ticks, 10) << "the waiting timer starts again on the next offer";
}

// An offer of a source that does not answer `IRunLoop` fails and also ends the previous offer, so
// the timer leaves `first`. A null source fails as well. Neither keeps a reference to the context.
TEST_F (RunLoopOfferTest, SourceWithoutRunLoopOffersNothingAndReplacesThePreviousOffer)
{
	HostContext::Options options;
	options.offerRunLoop = false;
	HostContext contextWithoutLoop (options);
	HostRunLoopOffer offer;
	ASSERT_TRUE (offer.offer (&first));
	CountingTimer counter (10);

	EXPECT_FALSE (offer.offer (contextWithoutLoop.unknown ()));
	EXPECT_FALSE (offer.isOffering ());
	EXPECT_EQ (first.timerCount (), 0u);
	EXPECT_FALSE (offer.offer (nullptr));
	EXPECT_EQ (contextWithoutLoop.referenceCount (), 0u);
}

// Destroying the offer withdraws it, taking the timer off the loop.
TEST_F (RunLoopOfferTest, OfferEndsWithItsOwner)
{
	CountingTimer counter (10);
	{
		HostRunLoopOffer offer;
		offer.offer (&first);
		EXPECT_EQ (first.timerCount (), 1u);
	}
	EXPECT_EQ (first.timerCount (), 0u);
}

// Releasing the timer on its third tick and stopping it on its second both end the ticks within
// the same pump. Both also unregister the timer from the loop.
TEST_F (RunLoopOfferTest, ReleasingOrStoppingInsideTheCallbackEndsTheTicks)
{
	HostRunLoopOffer offer;
	offer.offer (&first);

	CountingTimer releasing (10);
	releasing.onTick = [&releasing] (Timer*) {
		if (releasing.ticks == 3)
			releasing.release ();
	};
	CountingTimer stopping (10);
	stopping.onTick = [&stopping] (Timer* timer) {
		if (stopping.ticks == 2)
			timer->stop ();
	};
	first.pumpTimers (100);
	EXPECT_EQ (releasing.ticks, 3);
	EXPECT_EQ (stopping.ticks, 2);
	EXPECT_EQ (first.timerCount (), 0u);
}

TEST_F (RunLoopOfferTest, TimersOfDifferentIntervalsTickIndependently)
{
	HostRunLoopOffer offer;
	offer.offer (&first);
	CountingTimer fast (10);
	CountingTimer slow (25);
	first.pumpTimers (100);
	// Over 100 ms, 10 ms fires 10 times and 25 ms fires at 25, 50, 75 and 100, which is 4.
	EXPECT_EQ (fast.ticks, 10);
	EXPECT_EQ (slow.ticks, 4);
}

TEST (TimerTest, NullCallbackCreatesNoTimer)
{
	EXPECT_EQ (Timer::create (nullptr, 10), nullptr);
}

// Counts the notifications of a descriptor.
class CountingEventHandler final : public FObject, public Linux::IEventHandler
{
public:
	// Reads the byte the test wrote so the pipe is no longer readable at the next pump, which
	// would otherwise count the same byte twice.
	void PLUGIN_API onFDIsSet (Linux::FileDescriptor fd) override
	{
		++calls;
		char byte = 0;
		EXPECT_EQ (read (fd, &byte, 1), 1);
	}
	int calls = 0;

	OBJ_METHODS (CountingEventHandler, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Linux::IEventHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
};

// A handler added before any offer waits, then joins the oldest offer's loop and moves to the
// newer one when the older is withdrawn. `pumpTimers (0)` does not advance the clock but still
// polls the descriptors.
TEST_F (RunLoopOfferTest, EventHandlersWaitForARunLoopAndMoveWithTheOffers)
{
	int fds[2];
	ASSERT_EQ (pipe (fds), 0);
	IPtr<CountingEventHandler> handler = owned (new CountingEventHandler);
	addHostRunLoopEventHandler (handler, fds[0]);

	HostRunLoopOffer older;
	HostRunLoopOffer newer;
	older.offer (&first);
	newer.offer (&second);
	EXPECT_EQ (first.eventHandlerCount (), 1u);

	ASSERT_EQ (write (fds[1], "x", 1), 1);
	first.pumpTimers (0);
	EXPECT_EQ (handler->calls, 1);

	older.withdraw ();
	EXPECT_EQ (first.eventHandlerCount (), 0u);
	EXPECT_EQ (second.eventHandlerCount (), 1u);
	ASSERT_EQ (write (fds[1], "y", 1), 1);
	second.pumpTimers (0);
	EXPECT_EQ (handler->calls, 2);

	removeHostRunLoopEventHandler (handler);
	EXPECT_EQ (second.eventHandlerCount (), 0u);
	newer.withdraw ();
	close (fds[0]);
	close (fds[1]);
}

//--- Class factory ----------------------------------------------------------

int liveObjects = 0;

// An object that has IPluginBase only, and counts how many of it exist.
class Probe final : public FObject, public IPluginBase
{
public:
	// `liveObjects` lets tests check that the factory destroys objects it cannot hand out.
	Probe () { ++liveObjects; }
	~Probe () override { --liveObjects; }
	static FUnknown* create (void*) { return static_cast<IPluginBase*> (new Probe); }

	tresult PLUGIN_API initialize (FUnknown*) override { return kResultOk; }
	tresult PLUGIN_API terminate () override { return kResultOk; }

	OBJ_METHODS (Probe, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (IPluginBase)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
};

// A create function that yields no object, to exercise the factory's failure path.
FUnknown* createNothing (void*)
{
	return nullptr;
}

const TUID kProbeCid = INLINE_UID (0x11111111, 0x22222222, 0x33333333, 0x44444444);
const TUID kOtherCid = INLINE_UID (0x55555555, 0x66666666, 0x77777777, 0x88888888);

class FactoryTest : public ::testing::Test
{
protected:
	FactoryTest () : factory (new CPluginFactory (PFactoryInfo ("Vendor", "https://v.example", "mailto:a@v.example",
	                                                            PFactoryInfo::kUnicode)))
	{
	}
	~FactoryTest () override
	{
		// A test that releases the factory sets it to null so it is not released twice.
		if (factory)
			factory->release ();
	}
	CPluginFactory* factory;
};

// Texts cross in both directions. The UTF-8 name of a `PClassInfo2` comes back as UTF-16 from
// `getClassInfoUnicode`, and the UTF-16 name of a `PClassInfoW` comes back as UTF-8 from
// `getClassInfo2`. Class indices follow registration order, so index 2 of two classes is invalid.
TEST_F (FactoryTest, ClassTextsCrossBetweenUtf8AndUtf16)
{
	// "Tëst ♫" in UTF-8; the note is outside Latin-1, the e-diaeresis is two bytes.
	const PClassInfo2 info (kProbeCid, PClassInfo::kManyInstances, "Audio Module Class", "T\xC3\xABst \xE2\x99\xAB", 1,
	                        "Instrument|Synth", "", "1.2.3", "VST 3.7.2");
	ASSERT_TRUE (factory->registerClass (info, Probe::create));
	PClassInfoW wide;
	ASSERT_EQ (factory->getClassInfoUnicode (0, &wide), kResultOk);
	const char16 expectedName[] = {u'T', 0x00EB, u's', u't', u' ', 0x266B, 0};
	EXPECT_EQ (std::memcmp (wide.name, expectedName, sizeof (expectedName)), 0);
	EXPECT_EQ (std::u16string (reinterpret_cast<const char16_t*> (wide.version)), u"1.2.3");
	EXPECT_STREQ (wide.subCategories, "Instrument|Synth");
	EXPECT_EQ (wide.classFlags, 1u);

	PClassInfoW fromWide;
	std::memcpy (fromWide.cid, kOtherCid, sizeof (TUID));
	fromWide.cardinality = PClassInfo::kManyInstances;
	std::strcpy (fromWide.category, "Component Controller Class");
	std::memcpy (fromWide.name, expectedName, sizeof (expectedName));
	ASSERT_TRUE (factory->registerClass (&fromWide, Probe::create));
	PClassInfo2 narrow;
	ASSERT_EQ (factory->getClassInfo2 (1, &narrow), kResultOk);
	EXPECT_STREQ (narrow.name, "T\xC3\xABst \xE2\x99\xAB");
	PClassInfo first;
	ASSERT_EQ (factory->getClassInfo (0, &first), kResultOk);
	EXPECT_EQ (std::memcmp (first.cid, kProbeCid, sizeof (TUID)), 0);
	EXPECT_STREQ (first.category, "Audio Module Class");
	EXPECT_EQ (factory->getClassInfo (2, &first), kInvalidArgument);
}

// Registration is refused for a class id already present, a null create function or null class
// info, so only the first `Probe` is counted.
TEST_F (FactoryTest, RefusesDuplicateClassesAndMissingCreateFunctions)
{
	const PClassInfo2 info (kProbeCid, 1, "Service", "Probe", 0, "", "", "1", "VST 3.7.2");
	EXPECT_TRUE (factory->registerClass (&info, Probe::create));
	EXPECT_FALSE (factory->registerClass (&info, Probe::create));
	const PClassInfo2 other (kOtherCid, 1, "Service", "Other", 0, "", "", "1", "VST 3.7.2");
	EXPECT_FALSE (factory->registerClass (other, nullptr));
	EXPECT_FALSE (factory->registerClass (static_cast<const PClassInfo2*> (nullptr), Probe::create));
	EXPECT_EQ (factory->countClasses (), 1);
}

TEST_F (FactoryTest, CreateInstanceHandsOverTheRequestedInterfaceOnly)
{
	factory->registerClass (PClassInfo2 (kProbeCid, 1, "Service", "Probe", 0, "", "", "1", "VST 3.7.2"), Probe::create);
	factory->registerClass (PClassInfo2 (kOtherCid, 1, "Service", "Null", 0, "", "", "1", "VST 3.7.2"), createNothing);

	// A non-null start value shows that a failed `createInstance` writes null rather than leaving
	// the pointer as it was.
	void* object = reinterpret_cast<void*> (1);
	EXPECT_EQ (factory->createInstance (reinterpret_cast<const char*> (kProbeCid), Vst::IAudioProcessor::iid, &object),
	           kNoInterface);
	EXPECT_EQ (object, nullptr);
	// `Probe` lacks `IAudioProcessor`. The created object must be destroyed, so no `Probe` remains
	// alive.
	EXPECT_EQ (liveObjects, 0) << "an object without the interface must be destroyed";

	const TUID unknownCid = INLINE_UID (1, 2, 3, 4);
	EXPECT_EQ (factory->createInstance (reinterpret_cast<const char*> (unknownCid), IPluginBase::iid, &object),
	           kNoInterface);
	// A create function returning null must not report success.
	EXPECT_NE (factory->createInstance (reinterpret_cast<const char*> (kOtherCid), IPluginBase::iid, &object), kResultOk);

	ASSERT_EQ (factory->createInstance (reinterpret_cast<const char*> (kProbeCid), IPluginBase::iid, &object), kResultOk);
	ASSERT_NE (object, nullptr);
	EXPECT_EQ (liveObjects, 1);
	EXPECT_EQ (static_cast<IPluginBase*> (object)->release (), 0u) << "the caller holds the only reference";
	EXPECT_EQ (liveObjects, 0);
}

TEST_F (FactoryTest, AnswersEveryFactoryVersionAndClearsTheModulePointerWhenDestroyed)
{
	// Every factory version and `FUnknown` resolve to the same object. Each query adds a
	// reference, which the loop body releases.
	for (const FUID& iid : {IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid, FUnknown::iid})
	{
		void* object = nullptr;
		ASSERT_EQ (factory->queryInterface (iid, &object), kResultOk);
		EXPECT_EQ (object, static_cast<IPluginFactory3*> (factory));
		factory->release ();
	}
	PFactoryInfo info;
	ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
	EXPECT_STREQ (info.vendor, "Vendor");
	EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);

	// Destroying the factory must clear the module's global pointer if it still points at that
	// factory.
	gPluginFactory = factory;
	EXPECT_EQ (factory->release (), 0u);
	factory = nullptr;
	EXPECT_EQ (gPluginFactory, nullptr);
}

// `setHostContext` offers the context's run loop, and null withdraws the offer. Releasing the
// factory while an offer is active also withdraws it and gives back every reference to the run
// loop.
TEST_F (FactoryTest, HostContextOffersItsRunLoopUntilReplacedOrTheFactoryGoes)
{
	RunLoop runLoop;
	ASSERT_EQ (factory->setHostContext (&runLoop), kResultOk);
	EXPECT_EQ (factory->getHostContext (), &runLoop);
	EXPECT_EQ (getHostRunLoop (), &runLoop);
	ASSERT_EQ (factory->setHostContext (nullptr), kResultOk);
	EXPECT_EQ (getHostRunLoop (), nullptr);

	factory->setHostContext (&runLoop);
	factory->release ();
	factory = nullptr;
	EXPECT_EQ (getHostRunLoop (), nullptr);
	EXPECT_EQ (runLoop.referenceCount (), 0u);
}

//--- Audio processor base -------------------------------------------------

class TwoOutputEffect final : public Vst::AudioEffect
{
public:
	// Buses are added only when the base `initialize` succeeds: one stereo input and two stereo
	// outputs, the second of which is an aux bus.
	tresult PLUGIN_API initialize (FUnknown* context) override
	{
		const tresult result = AudioEffect::initialize (context);
		if (result == kResultOk)
		{
			addAudioInput (STR16 ("In"), Vst::SpeakerArr::kStereo);
			addAudioOutput (STR16 ("Main"), Vst::SpeakerArr::kStereo);
			addAudioOutput (STR16 ("Aux"), Vst::SpeakerArr::kStereo, Vst::kAux, 0);
		}
		return result;
	}
	const Vst::ProcessSetup& setup () const { return processSetup; }
};

class AudioEffectTest : public ::testing::Test
{
protected:
	AudioEffectTest () : effect (owned (new TwoOutputEffect)) {}
	void SetUp () override { ASSERT_EQ (effect->initialize (context.unknown ()), kResultOk); }
	void TearDown () override { effect->terminate (); }

	// Reads the arrangement of each of the first `count` buses. Return codes are ignored, so a bad
	// index leaves a zero entry.
	std::vector<Vst::SpeakerArrangement> arrangements (Vst::BusDirection direction, int32 count)
	{
		std::vector<Vst::SpeakerArrangement> result (static_cast<size_t> (count));
		for (int32 i = 0; i < count; ++i)
			effect->getBusArrangement (direction, i, result[static_cast<size_t> (i)]);
		return result;
	}

	HostContext context;
	IPtr<TwoOutputEffect> effect;
};

TEST_F (AudioEffectTest, SetBusArrangementsAppliesWhatFitsTheBuses)
{
	using namespace Vst::SpeakerArr;
	struct Case
	{
		const char* name;
		std::vector<Vst::SpeakerArrangement> ins, outs;
		tresult expected;
		std::vector<Vst::SpeakerArrangement> insAfter, outsAfter;
	};
	// Each case starts from stereo on every bus. Arrays no longer than the bus lists are applied
	// to the leading buses, and the rest keep stereo. Arrays longer than either bus list are
	// refused with `kResultFalse`, and no bus changes.
	const Case cases[] = {
	    {"all buses", {kMono}, {kMono, k51}, kResultTrue, {kMono}, {kMono, k51}},
	    {"first buses only", {}, {kMono}, kResultTrue, {kStereo}, {kMono, kStereo}},
	    {"more outputs than buses", {kStereo}, {kStereo, kStereo, kStereo}, kResultFalse, {kStereo}, {kStereo, kStereo}},
	    {"more inputs than buses", {kStereo, kStereo}, {}, kResultFalse, {kStereo}, {kStereo, kStereo}},
	};
	for (const Case& c : cases)
	{
		SCOPED_TRACE (c.name);
		std::vector<Vst::SpeakerArrangement> stereo {kStereo};
		std::vector<Vst::SpeakerArrangement> stereoPair {kStereo, kStereo};
		ASSERT_EQ (effect->setBusArrangements (stereo.data (), 1, stereoPair.data (), 2), kResultTrue);
		auto ins = c.ins;
		auto outs = c.outs;
		EXPECT_EQ (effect->setBusArrangements (ins.data (), static_cast<int32> (ins.size ()), outs.data (),
		                                       static_cast<int32> (outs.size ())),
		           c.expected);
		EXPECT_EQ (arrangements (Vst::kInput, 1), c.insAfter);
		EXPECT_EQ (arrangements (Vst::kOutput, 2), c.outsAfter);
	}
	Vst::SpeakerArrangement unused = 0;
	// A negative count is rejected as invalid, and bus index 2 is past the two outputs.
	EXPECT_EQ (effect->setBusArrangements (nullptr, -1, nullptr, 0), kInvalidArgument);
	EXPECT_EQ (effect->getBusArrangement (Vst::kOutput, 2, unused), kInvalidArgument);
}

TEST_F (AudioEffectTest, SetupProcessingKeepsOnlySetupsOfAProcessableSampleSize)
{
	// The defaults before any `setupProcessing`: 44100 Hz, 1024 samples, 32-bit, realtime.
	EXPECT_EQ (effect->setup ().sampleRate, 44100.0);
	EXPECT_EQ (effect->setup ().maxSamplesPerBlock, 1024);
	EXPECT_EQ (effect->setup ().symbolicSampleSize, Vst::kSample32);
	EXPECT_EQ (effect->setup ().processMode, Vst::kRealtime);

	Vst::ProcessSetup setup {Vst::kOffline, Vst::kSample64, 64, 96000.0};
	EXPECT_EQ (effect->canProcessSampleSize (Vst::kSample64), kResultFalse);
	// A setup with a sample size the effect cannot process is refused whole; the old sample rate
	// stays.
	EXPECT_EQ (effect->setupProcessing (setup), kResultFalse);
	EXPECT_EQ (effect->setup ().sampleRate, 44100.0);

	setup.symbolicSampleSize = Vst::kSample32;
	EXPECT_EQ (effect->setupProcessing (setup), kResultOk);
	EXPECT_EQ (effect->setup ().sampleRate, 96000.0);
	EXPECT_EQ (effect->setup ().maxSamplesPerBlock, 64);
	EXPECT_EQ (effect->setup ().processMode, Vst::kOffline);
}

// The first `initialize`, in `SetUp`, offered the context's run loop. A second `initialize` is
// refused and adds no buses, so there are still two outputs. `terminate` withdraws the offer and
// removes the buses. The effect can then be initialised again, and `TearDown` terminates it once
// more.
TEST_F (AudioEffectTest, InitializeOffersTheContextRunLoopOnceAndTerminateWithdrawsIt)
{
	EXPECT_EQ (getHostRunLoop (), &context.runLoop ());
	EXPECT_EQ (effect->initialize (context.unknown ()), kResultFalse);
	EXPECT_EQ (effect->getBusCount (Vst::kAudio, Vst::kOutput), 2);
	effect->terminate ();
	EXPECT_EQ (getHostRunLoop (), nullptr);
	EXPECT_EQ (effect->getBusCount (Vst::kAudio, Vst::kOutput), 0);
	EXPECT_EQ (context.runLoop ().referenceCount (), 0u);
	ASSERT_EQ (effect->initialize (context.unknown ()), kResultOk) << "a terminated effect initialises again";
}

TEST_F (AudioEffectTest, AnswersTheProcessorInterfaces)
{
	for (const FUID& iid : {Vst::IAudioProcessor::iid, Vst::IComponent::iid, Vst::IProcessContextRequirements::iid,
	                        Vst::IConnectionPoint::iid, IPluginBase::iid})
	{
		void* object = nullptr;
		// Each successful query adds a reference, which is released straight away.
		EXPECT_EQ (effect->queryInterface (iid, &object), kResultOk);
		if (object)
			static_cast<FUnknown*> (object)->release ();
	}
}

// The controller side: a unit-aware edit controller offers its context's run loop as well.
class UnitController final : public Vst::HostRunLoopClient<Vst::EditControllerEx1>
{
};

// Like the processor, the controller offers its context's run loop from `initialize` until
// `terminate`. A second `initialize` is refused without disturbing the offer, and `terminate`
// leaves no reference to the context.
TEST (HostRunLoopClientTest, ControllerOffersItsContextRunLoopBetweenInitializeAndTerminate)
{
	HostContext context;
	IPtr<UnitController> controller = owned (new UnitController);
	ASSERT_EQ (controller->initialize (context.unknown ()), kResultOk);
	EXPECT_EQ (getHostRunLoop (), &context.runLoop ());
	EXPECT_EQ (controller->initialize (context.unknown ()), kResultFalse);
	EXPECT_EQ (getHostRunLoop (), &context.runLoop ());
	controller->terminate ();
	EXPECT_EQ (getHostRunLoop (), nullptr);
	EXPECT_EQ (context.referenceCount (), 0u);
}

}  // namespace
