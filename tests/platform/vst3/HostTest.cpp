// The host's own parts without a plug-in: the run loop's virtual clock, the process queues,
// message attributes, the host context and the note list of the command line.

#include "tools/vst3host/HostContext.h"
#include "tools/vst3host/HostMessage.h"
#include "tools/vst3host/ProcessQueues.h"
#include "tools/vst3host/Render.h"
#include "tools/vst3host/RunLoop.h"

#include "base/source/fobject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Steinberg;
using namespace skinthunder::vst3host;

// A timer handler that runs a function on each tick.
class FunctionTimer final : public FObject, public Linux::ITimerHandler
{
public:
	explicit FunctionTimer (std::function<void ()> tick) : tick (std::move (tick)) {}
	void PLUGIN_API onTimer () override { tick (); }

	OBJ_METHODS (FunctionTimer, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Linux::ITimerHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	std::function<void ()> tick;
};

// Shows that the loop's clock is virtual and jumps to each due time in turn. The two pumps advance
// it by 30 and 70, so `nowMs` ends at 100. In the first pump only `fast` is due (at 20), and
// `slow` waits for 50. In the second pump `fast` fires at 40, 60, 80 and 100 and `slow` at 50 and
// 100. At 100 the expected order has `fast` before `slow`.
TEST (RunLoopTest, PumpCallsEveryDueTickInTimeOrder)
{
	RunLoop loop;
	std::vector<std::pair<double, char>> calls;
	// Each tick records `nowMs()` at the moment of the call, so the recorded times prove the clock
	// is set to the tick's due time and not to the end of the pump.
	IPtr<FunctionTimer> fast = owned (new FunctionTimer ([&] { calls.push_back ({loop.nowMs (), 'f'}); }));
	IPtr<FunctionTimer> slow = owned (new FunctionTimer ([&] { calls.push_back ({loop.nowMs (), 's'}); }));
	ASSERT_EQ (loop.registerTimer (fast, 20), kResultOk);
	ASSERT_EQ (loop.registerTimer (slow, 50), kResultOk);
	EXPECT_EQ (loop.registerTimer (fast, 20), kResultFalse) << "a handler is registered once";

	// The argument is a span added to the current time, not an absolute time.
	loop.pumpTimers (30);
	loop.pumpTimers (70);
	const std::vector<std::pair<double, char>> expected {{20, 'f'}, {40, 'f'}, {50, 's'}, {60, 'f'},
	                                                     {80, 'f'}, {100, 'f'}, {100, 's'}};
	EXPECT_EQ (calls, expected);
	EXPECT_EQ (loop.nowMs (), 100.0);

	EXPECT_EQ (loop.unregisterTimer (fast), kResultOk);
	EXPECT_EQ (loop.unregisterTimer (fast), kResultFalse);
	EXPECT_EQ (loop.unregisterTimer (slow), kResultOk);
	// Once both handlers are unregistered, the `IPtr` in this test is the only holder, so the
	// count of 1 shows the loop released every reference it took.
	EXPECT_EQ (fast->getRefCount (), 1u) << "the loop gives back its references";
}

// `self` ticks at 10 and 20 ms. On its second tick it registers `late` and unregisters itself.
// `late` is first due 10 ms after the moment of registering, so it ticks at 30, 40, …, 100, which
// is 8 ticks. It does not tick at 20.
TEST (RunLoopTest, HandlersMayRegisterAndUnregisterDuringATick)
{
	RunLoop loop;
	int lateTicks = 0;
	IPtr<FunctionTimer> late = owned (new FunctionTimer ([&] { ++lateTicks; }));
	int ticks = 0;
	// Declared before it is assigned so the lambda can capture it by reference and unregister the
	// very handler that is running.
	IPtr<FunctionTimer> self;
	self = owned (new FunctionTimer ([&] {
		if (++ticks == 2)
		{
			loop.registerTimer (late, 10);
			loop.unregisterTimer (self);
		}
	}));
	loop.registerTimer (self, 10);
	loop.pumpTimers (100);
	EXPECT_EQ (ticks, 2);
	EXPECT_EQ (lateTicks, 8) << "registered at 20 ms, due every 10 ms until 100 ms";
	loop.unregisterTimer (late);
	EXPECT_EQ (loop.timerCount (), 0u);
}

// With a 5 ms interval over 60 ms of real time, the due ticks are 5, 10, …, 60, which is 12. Ticks
// that have fallen behind still run, so the count does not depend on scheduling jitter.
TEST (RunLoopTest, RunForFollowsTheRealClock)
{
	RunLoop loop;
	int ticks = 0;
	IPtr<FunctionTimer> timer = owned (new FunctionTimer ([&] { ++ticks; }));
	loop.registerTimer (timer, 5);
	const auto start = std::chrono::steady_clock::now ();
	loop.runFor (60);
	const auto elapsed = std::chrono::steady_clock::now () - start;
	loop.unregisterTimer (timer);
	EXPECT_EQ (ticks, 12) << "every tick due within the 60 ms runs, late ones included";
	EXPECT_GE (elapsed, std::chrono::milliseconds (60)) << "the loop waits for the real clock";
}

// The arguments are the number of queues and the points per queue, as the later refusals show.
// Parameter 9 takes the second queue, so a third id gets none. Parameter 7's queue refuses a
// fourth point. Adding to an id that already has a queue reuses that queue.
TEST (ParameterChangesTest, OneQueuePerParameterWithPointsInOffsetOrder)
{
	ParameterChanges changes (2, 3);
	ASSERT_TRUE (changes.addChange (7, 100, 0.7));
	ASSERT_TRUE (changes.addChange (7, 10, 0.1));
	ASSERT_TRUE (changes.addChange (7, 100, 0.75));
	ASSERT_TRUE (changes.addChange (9, 0, 0.9));
	EXPECT_EQ (changes.getParameterCount (), 2);

	// Queues are indexed in the order their parameter ids first appeared, so index 0 is parameter
	// 7.
	Vst::IParamValueQueue* queue = changes.getParameterData (0);
	ASSERT_NE (queue, nullptr);
	EXPECT_EQ (queue->getParameterId (), 7u);
	ASSERT_EQ (queue->getPointCount (), 2);
	int32 offset = 0;
	Vst::ParamValue value = 0;
	// Points are kept sorted by offset: the point at 10 comes first even though it was added after
	// the one at 100.
	queue->getPoint (0, offset, value);
	EXPECT_EQ (offset, 10);
	EXPECT_EQ (value, 0.1);
	queue->getPoint (1, offset, value);
	EXPECT_EQ (offset, 100);
	EXPECT_EQ (value, 0.75) << "a point at the same offset replaces the value";
	// A point index past the end is refused with `kInvalidArgument`, not clamped.
	EXPECT_EQ (queue->getPoint (2, offset, value), kInvalidArgument);

	int32 index = -1;
	// Asking for an id that already has a queue returns that queue and writes its index instead of
	// taking a new one.
	EXPECT_EQ (changes.addParameterData (9, index), changes.getParameterData (1));
	EXPECT_EQ (index, 1);
	EXPECT_EQ (changes.addParameterData (11, index), nullptr) << "every queue is in use";
	EXPECT_TRUE (changes.addChange (7, 50, 0.5));
	EXPECT_FALSE (changes.addChange (7, 60, 0.6)) << "the queue is full";

	// After `clear` no queue is reported, so index 0 is out of range and yields null.
	changes.clear ();
	EXPECT_EQ (changes.getParameterCount (), 0);
	EXPECT_EQ (changes.getParameterData (0), nullptr);
}

TEST (EventListTest, HoldsEventsUpToItsCapacity)
{
	// The constructor argument is the capacity. The third add is refused and leaves the two stored
	// events untouched.
	EventList list (2);
	EXPECT_TRUE (list.addNoteOn (5, 60, 0.5f));
	EXPECT_TRUE (list.addNoteOff (9, 60));
	EXPECT_FALSE (list.addNoteOn (10, 61, 1.0f));
	ASSERT_EQ (list.getEventCount (), 2);
	Vst::Event event {};
	ASSERT_EQ (list.getEvent (0, event), kResultOk);
	EXPECT_EQ (event.type, Vst::Event::kNoteOnEvent);
	EXPECT_EQ (event.sampleOffset, 5);
	EXPECT_EQ (event.noteOn.pitch, 60);
	EXPECT_EQ (event.noteOn.velocity, 0.5f);
	EXPECT_EQ (list.getEvent (2, event), kInvalidArgument);
	list.clear ();
	EXPECT_EQ (list.getEventCount (), 0);
}

// `setBinary` copies the bytes, so a later change to `payload` does not show through `getBinary`.
// Setting an existing name with another type replaces the entry. A getter fails with
// `kResultFalse` both for a missing name and for a type mismatch.
TEST (AttributeListTest, SetCopiesAndGetMatchesNameAndType)
{
	IPtr<AttributeList> list = owned (new AttributeList);
	char payload[] = {1, 2, 3, 4};
	ASSERT_EQ (list->setBinary ("data", payload, sizeof (payload)), kResultOk);
	payload[0] = 9;
	const void* data = nullptr;
	uint32 size = 0;
	ASSERT_EQ (list->getBinary ("data", data, size), kResultOk);
	ASSERT_EQ (size, 4u);
	EXPECT_EQ (static_cast<const char*> (data)[0], 1) << "binary data is copied on set";

	// A null pointer with size 0 is accepted and read back as an empty entry.
	ASSERT_EQ (list->setBinary ("empty", nullptr, 0), kResultOk);
	EXPECT_EQ (list->getBinary ("empty", data, size), kResultOk);
	EXPECT_EQ (size, 0u);

	int64 integer = 0;
	double number = 0;
	EXPECT_EQ (list->getInt ("data", integer), kResultFalse) << "wrong type";
	EXPECT_EQ (list->getFloat ("missing", number), kResultFalse);
	list->setInt ("data", 42);
	EXPECT_EQ (list->getBinary ("data", data, size), kResultFalse) << "replaced by an integer";
	EXPECT_EQ (list->getInt ("data", integer), kResultOk);
	EXPECT_EQ (integer, 42);

	list->setString ("text", u"abcdef");
	Vst::TChar small[4];
	// The size is in bytes: 8 bytes hold four UTF-16 units, so three characters plus the
	// terminator fit, giving "abc".
	ASSERT_EQ (list->getString ("text", small, sizeof (small)), kResultOk);
	EXPECT_EQ (std::u16string (reinterpret_cast<const char16_t*> (small)), u"abc") << "cut and terminated";
}

// Messages and attribute lists come from `createInstance` only when the class id and the interface
// id name the same type. The run loop is reachable through `queryInterface` only while
// `offerRunLoop` is set. The final counts of 0 show that each reference handed out here was
// released.
TEST (HostContextTest, MakesMessagesAndOffersTheRunLoopWhenAsked)
{
	HostContext context;
	Vst::String128 name {};
	ASSERT_EQ (context.getName (name), kResultOk);
	EXPECT_EQ (std::u16string (reinterpret_cast<const char16_t*> (name)), u"Skinthunder Host");

	TUID messageIid;
	Vst::IMessage::iid.toTUID (messageIid);
	void* object = nullptr;
	ASSERT_EQ (context.createInstance (messageIid, messageIid, &object), kResultOk);
	auto* message = static_cast<Vst::IMessage*> (object);
	message->setMessageID ("Hello");
	EXPECT_STREQ (message->getMessageID (), "Hello");
	EXPECT_NE (message->getAttributes (), nullptr);
	// A return of 0 means the caller held the only reference, so the message was destroyed.
	EXPECT_EQ (message->release (), 0u);

	TUID listIid;
	Vst::IAttributeList::iid.toTUID (listIid);
	ASSERT_EQ (context.createInstance (listIid, listIid, &object), kResultOk);
	static_cast<Vst::IAttributeList*> (object)->release ();
	// The class id asks for an attribute list but the interface id asks for a message. The
	// mismatch is refused, and the output pointer is set to null.
	EXPECT_EQ (context.createInstance (listIid, messageIid, &object), kResultFalse);
	EXPECT_EQ (object, nullptr);

	ASSERT_EQ (context.queryInterface (Linux::IRunLoop::iid, &object), kResultOk);
	// `queryInterface` hands out the context's own run loop object with a reference added, which
	// the next line gives back.
	EXPECT_EQ (object, static_cast<Linux::IRunLoop*> (&context.runLoop ()));
	static_cast<Linux::IRunLoop*> (object)->release ();

	HostContext::Options options;
	options.offerRunLoop = false;
	HostContext withoutLoop (options);
	EXPECT_EQ (withoutLoop.queryInterface (Linux::IRunLoop::iid, &object), kNoInterface);
	EXPECT_EQ (context.referenceCount (), 0u);
	EXPECT_EQ (context.runLoop ().referenceCount (), 0u);
}

// Each note is `start:note:velocity:length`, and notes are separated by commas. For example,
// "1.5:38:127:0.1" gives a start of 1.5 s, note 38, velocity 127 and a length of 0.1 s. An empty
// string parses to an empty list and clears the previous result.
TEST (NoteListTest, ParsesNotesAndRefusesMalformedOnes)
{
	std::vector<NoteSpec> notes;
	std::string error;
	ASSERT_TRUE (parseNotes ("0:36:100:0.25,1.5:38:127:0.1", notes, error)) << error;
	ASSERT_EQ (notes.size (), 2u);
	EXPECT_EQ (notes[1].startSeconds, 1.5);
	EXPECT_EQ (notes[1].note, 38);
	EXPECT_EQ (notes[1].velocity, 127);
	EXPECT_EQ (notes[1].lengthSeconds, 0.1);
	ASSERT_TRUE (parseNotes ("", notes, error));
	EXPECT_TRUE (notes.empty ());

	// These are refused in turn: three fields, a non-numeric start, note 128, velocity 0, length
	// 0, a negative start, a fractional note and five fields. Each one must also leave an error
	// message.
	for (const char* bad : {"0:36:100", "x:36:100:1", "0:128:100:1", "0:36:0:1", "0:36:100:0", "-1:36:100:1",
	                        "0:36.5:100:1", "0:36:100:1:2"})
	{
		EXPECT_FALSE (parseNotes (bad, notes, error)) << bad;
		EXPECT_FALSE (error.empty ());
	}
}

}  // namespace
