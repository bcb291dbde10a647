#include "platform/vst3/Timer.h"

#include "platform/vst3/HostRunLoop.h"

namespace Steinberg {
namespace {

class RunLoopTimer;

// What the host's run loop holds. Hosts may keep their reference after the timer is gone, so
// the handler outlives its timer and only forwards ticks while the timer still exists.
class TimerHandler final : public FObject, public Linux::ITimerHandler
{
public:
	explicit TimerHandler (RunLoopTimer* timer) : timer (timer) {}

	void PLUGIN_API onTimer () SMTG_OVERRIDE;
	void detach () { timer = nullptr; }

	OBJ_METHODS (TimerHandler, FObject)
	DEFINE_INTERFACES
		DEF_INTERFACE (Linux::ITimerHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	RunLoopTimer* timer;
};

class RunLoopTimer final : public Timer
{
public:
	RunLoopTimer (ITimerCallback* callback, uint32 milliseconds)
	: callback (callback), handler (owned (new TimerHandler (this)))
	{
		addHostRunLoopTimer (handler, milliseconds);
	}

	~RunLoopTimer () override { stop (); }

	void stop () override
	{
		if (!handler)
			return;
		removeHostRunLoopTimer (handler);
		handler->detach ();
		handler = nullptr;
	}

	// The callback may stop or release this timer; nothing here touches it afterwards.
	void fire () { callback->onTimer (this); }

private:
	ITimerCallback* callback;
	IPtr<TimerHandler> handler;
};

void PLUGIN_API TimerHandler::onTimer ()
{
	// The tick may release the timer, which drops the timer's reference to this handler.
	IPtr<TimerHandler> keepAlive (this);
	if (timer)
		timer->fire ();
}

}  // namespace

Timer* Timer::create (ITimerCallback* callback, uint32 milliseconds)
{
	if (!callback)
		return nullptr;
	return new RunLoopTimer (callback, milliseconds);
}

}  // namespace Steinberg
