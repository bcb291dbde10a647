/*
 * Keeps the plug-ins' timers and descriptor handlers, each holding one counted reference, and
 * calls them when the host drives the loop. `advanceTo` fires due timers against a virtual
 * millisecond clock that only moves forward. `pumpTimers` moves that clock by a given amount,
 * while `runFor` ties it to wall-clock time and sleeps in `poll` between due times.
 * `pollDescriptors` calls the handler of each descriptor that is ready.
 */
#include "tools/vst3host/RunLoop.h"

#include "tools/vst3host/FUnknownHelpers.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace skinthunder::vst3host {

using namespace Steinberg;

// Drops the reference taken at registration for every handler still registered.
RunLoop::~RunLoop ()
{
	for (Timer& timer : timers)
		timer.handler->release ();
	for (EventHandler& entry : eventHandlers)
		entry.handler->release ();
}

tresult PLUGIN_API RunLoop::queryInterface (const TUID iid, void** obj)
{
	return queryOneInterface<Linux::IRunLoop> (this, iid, obj);
}

tresult PLUGIN_API RunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
	if (!handler || fd < 0)
		return kInvalidArgument;
	// One handler may watch several descriptors; only an exact handler-and-descriptor repeat is
	// refused.
	for (const EventHandler& entry : eventHandlers)
	{
		if (entry.handler == handler && entry.fd == fd)
			return kResultFalse;
	}
	handler->addRef ();
	eventHandlers.push_back ({handler, fd});
	return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
	bool found = false;
	// Removes every entry of the handler, whatever its descriptor, releasing one reference per
	// entry.
	for (auto it = eventHandlers.begin (); it != eventHandlers.end ();)
	{
		if (it->handler == handler)
		{
			it->handler->release ();
			it = eventHandlers.erase (it);
			found = true;
		}
		else
		{
			++it;
		}
	}
	return found ? kResultOk : kResultFalse;
}

tresult PLUGIN_API RunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
	if (!handler)
		return kInvalidArgument;
	for (const Timer& timer : timers)
	{
		if (timer.handler == handler)
			return kResultFalse;
	}
	// A zero or negative interval becomes 1 ms; at 0, advanceTo would find the timer due again
	// forever. The first call comes one interval after the current clock.
	const double interval = static_cast<double> (std::max<Linux::TimerInterval> (milliseconds, 1));
	handler->addRef ();
	timers.push_back ({handler, interval, clockMs + interval});
	return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
	auto it = std::find_if (timers.begin (), timers.end (), [handler] (const Timer& t) { return t.handler == handler; });
	if (it == timers.end ())
		return kResultFalse;
	Linux::ITimerHandler* removed = it->handler;
	// The entry is erased before release, since release may delete the handler.
	timers.erase (it);
	removed->release ();
	return kResultOk;
}

std::size_t RunLoop::timerCount () const
{
	return timers.size ();
}

std::size_t RunLoop::eventHandlerCount () const
{
	return eventHandlers.size ();
}

double RunLoop::nextDueMs () const
{
	double next = std::numeric_limits<double>::infinity ();
	for (const Timer& timer : timers)
		next = std::min (next, timer.dueMs);
	return next;
}

void RunLoop::advanceTo (double targetMs)
{
	// Handlers may register or unregister timers while they run, so the list is searched afresh
	// for every tick; the earliest due timer goes first, registration order breaks ties.
	for (;;)
	{
		Timer* due = nullptr;
		for (Timer& timer : timers)
		{
			if (timer.dueMs <= targetMs && (!due || timer.dueMs < due->dueMs))
				due = &timer;
		}
		if (!due)
			break;
		clockMs = std::max (clockMs, due->dueMs);
		// The timer is rescheduled before the call, because the handler may change `timers` and
		// leave `due` dangling. For example, interval 10 and due 10: advanceTo(35) fires at 10, 20
		// and 30, then leaves it due at 40 with the clock at 35.
		due->dueMs += due->intervalMs;
		Linux::ITimerHandler* handler = due->handler;
		// The extra reference keeps the handler alive if it unregisters itself inside onTimer.
		handler->addRef ();
		handler->onTimer ();
		handler->release ();
	}
	clockMs = std::max (clockMs, targetMs);
}

void RunLoop::pollDescriptors (int timeoutMs)
{
	if (eventHandlers.empty ())
		return;
	std::vector<pollfd> descriptors;
	descriptors.reserve (eventHandlers.size ());
	for (const EventHandler& entry : eventHandlers)
		descriptors.push_back ({entry.fd, POLLIN, 0});
	// A timeout or an error reports nothing.
	if (poll (descriptors.data (), descriptors.size (), timeoutMs) <= 0)
		return;
	for (const pollfd& descriptor : descriptors)
	{
		if ((descriptor.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
			continue;
		// Look the handler up again: an earlier handler may have unregistered it.
		for (const EventHandler& entry : eventHandlers)
		{
			// Matched by descriptor only, so a ready descriptor calls the first handler registered
			// on it, once.
			if (entry.fd != descriptor.fd)
				continue;
			Linux::IEventHandler* handler = entry.handler;
			handler->addRef ();
			handler->onFDIsSet (descriptor.fd);
			handler->release ();
			// Stops right after the call: the handler may have changed eventHandlers and
			// invalidated this loop.
			break;
		}
	}
}

void RunLoop::pumpTimers (double elapsedMs)
{
	// A negative elapsed time counts as zero.
	advanceTo (clockMs + std::max (elapsedMs, 0.0));
	pollDescriptors (0);
}

void RunLoop::runFor (double realMs)
{
	using Clock = std::chrono::steady_clock;
	const auto start = Clock::now ();
	const double startClock = clockMs;
	for (;;)
	{
		const double realElapsed = std::chrono::duration<double, std::milli> (Clock::now () - start).count ();
		// Virtual time follows real time since the call, capped at realMs, so no timer fires
		// before its wall-clock moment.
		advanceTo (startClock + std::min (realElapsed, realMs));
		if (realElapsed >= realMs)
			break;
		const double untilEnd = realMs - realElapsed;
		const double untilDue = std::max (0.0, nextDueMs () - clockMs);
		const double wait = std::min (untilEnd, untilDue);
		// Rounded up so the wait does not end just short of a due time and spin; an overdue timer
		// gives 0, meaning no sleep.
		const int waitMs = static_cast<int> (std::ceil (wait));
		if (eventHandlers.empty ())
		{
			// poll with no descriptors only sleeps.
			if (waitMs > 0)
				poll (nullptr, 0, waitMs);
		}
		else
		{
			pollDescriptors (waitMs);
		}
	}
	// A last zero-timeout pass catches descriptors that became ready as the time ran out.
	pollDescriptors (0);
}

}  // namespace skinthunder::vst3host
