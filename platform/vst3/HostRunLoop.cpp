/*
 * Keeps, module-wide, every run-loop offer in arrival order, together with every timer and event
 * handler, behind one recursive mutex. The active run loop is the first offer's. When an offer or
 * withdrawal changes it, moveHandlers unregisters each handler from the old loop and registers it
 * on the new one. With no loop, an entry waits with registeredOn null. Each offer holds the
 * reference that queryInterface returned, and withdrawal releases it only after the handlers have
 * moved off.
 */
#include "platform/vst3/HostRunLoop.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Steinberg {
namespace {

// Every standing offer, every timer and every event handler of this module, and on which run
// loop each handler is registered right now.
class RunLoopRegistry
{
public:
	~RunLoopRegistry ()
	{
		// Reached when the module unloads. Offers still standing here belong to objects the host
		// never released; their run loops may be gone already, so nothing is called on them.
	}

	bool offer (const HostRunLoopOffer* owner, Linux::IRunLoop* runLoop)
	{
		std::lock_guard<std::recursive_mutex> lock (mutex);
		// A repeated offer by the same owner first drops its old entry, so each owner has at most
		// one offer. With offers A and B, A offering again makes B active and puts A behind it.
		withdrawLocked (owner);
		if (!runLoop)
			return false;
		// Taken before the push: appending behind an existing offer leaves the front unchanged, so
		// moveHandlers returns at once.
		Linux::IRunLoop* before = active ();
		offers.push_back ({owner, runLoop});
		moveHandlers (before, active ());
		return true;
	}

	void withdraw (const HostRunLoopOffer* owner)
	{
		std::lock_guard<std::recursive_mutex> lock (mutex);
		withdrawLocked (owner);
	}

	bool isOffering (const HostRunLoopOffer* owner)
	{
		std::lock_guard<std::recursive_mutex> lock (mutex);
		return findOffer (owner) != offers.end ();
	}

	Linux::IRunLoop* current ()
	{
		std::lock_guard<std::recursive_mutex> lock (mutex);
		return active ();
	}

	void addTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
	{
		if (!handler)
			return;
		std::lock_guard<std::recursive_mutex> lock (mutex);
		// Adding a handler again replaces its entry and interval and unregisters it from its old
		// loop.
		removeTimerLocked (handler);
		// An interval of 0 becomes 1 millisecond.
		timers.push_back ({handler, std::max<Linux::TimerInterval> (milliseconds, 1), nullptr});
		registerTimer (timers.back (), active ());
	}

	void removeTimer (Linux::ITimerHandler* handler)
	{
		std::lock_guard<std::recursive_mutex> lock (mutex);
		removeTimerLocked (handler);
	}

	void addEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
	{
		if (!handler)
			return;
		std::lock_guard<std::recursive_mutex> lock (mutex);
		// No duplicate check: a handler watching several descriptors has one entry per descriptor.
		events.push_back ({handler, fd, nullptr});
		registerEvent (events.back (), active ());
	}

	void removeEventHandler (Linux::IEventHandler* handler)
	{
		std::lock_guard<std::recursive_mutex> lock (mutex);
		// A run loop unregisters a handler with all its descriptors at once.
		for (const EventEntry& entry : events)
		{
			// Only the first registered entry is unregistered, because one call removes all of
			// that handler's descriptors; every entry of the handler is then erased.
			if (entry.handler == handler && entry.registeredOn)
			{
				entry.registeredOn->unregisterEventHandler (handler);
				break;
			}
		}
		events.erase (std::remove_if (events.begin (), events.end (),
		                              [handler] (const EventEntry& e) { return e.handler == handler; }),
		              events.end ());
	}

private:
	struct Offer
	{
		const HostRunLoopOffer* owner;
		// Released in withdrawLocked.
		Linux::IRunLoop* runLoop;  // holds one reference
	};
	struct TimerEntry
	{
		Linux::ITimerHandler* handler;
		Linux::TimerInterval milliseconds;
		// Null while no loop is offered or while registration failed; the entry is tried again
		// when the active loop changes.
		Linux::IRunLoop* registeredOn;
	};
	struct EventEntry
	{
		Linux::IEventHandler* handler;
		Linux::FileDescriptor fd;
		Linux::IRunLoop* registeredOn;
	};

	// The oldest standing offer wins.
	Linux::IRunLoop* active () const { return offers.empty () ? nullptr : offers.front ().runLoop; }

	std::vector<Offer>::iterator findOffer (const HostRunLoopOffer* owner)
	{
		return std::find_if (offers.begin (), offers.end (),
		                     [owner] (const Offer& o) { return o.owner == owner; });
	}

	void withdrawLocked (const HostRunLoopOffer* owner)
	{
		auto it = findOffer (owner);
		if (it == offers.end ())
			return;
		Linux::IRunLoop* runLoop = it->runLoop;
		Linux::IRunLoop* before = active ();
		offers.erase (it);
		moveHandlers (before, active ());
		// Released last, so the old loop is still alive while handlers are unregistered from it.
		runLoop->release ();
	}

	void registerTimer (TimerEntry& entry, Linux::IRunLoop* runLoop)
	{
		entry.registeredOn = nullptr;
		if (runLoop && runLoop->registerTimer (entry.handler, entry.milliseconds) == kResultOk)
			entry.registeredOn = runLoop;
	}

	void registerEvent (EventEntry& entry, Linux::IRunLoop* runLoop)
	{
		entry.registeredOn = nullptr;
		if (runLoop && runLoop->registerEventHandler (entry.handler, entry.fd) == kResultOk)
			entry.registeredOn = runLoop;
	}

	void removeTimerLocked (Linux::ITimerHandler* handler)
	{
		auto it = std::find_if (timers.begin (), timers.end (),
		                        [handler] (const TimerEntry& t) { return t.handler == handler; });
		if (it == timers.end ())
			return;
		// Only a timer that was actually registered is unregistered.
		Linux::IRunLoop* runLoop = it->registeredOn;
		timers.erase (it);
		if (runLoop)
			runLoop->unregisterTimer (handler);
	}

	// Moves every handler from the run loop that was active to the one that is active now.
	void moveHandlers (Linux::IRunLoop* from, Linux::IRunLoop* to)
	{
		if (from == to)
			return;
		for (TimerEntry& entry : timers)
		{
			if (entry.registeredOn)
				entry.registeredOn->unregisterTimer (entry.handler);
			registerTimer (entry, to);
		}
		// Prevents a second unregister call for a handler that has several descriptors on the same
		// loop.
		std::vector<Linux::IEventHandler*> unregistered;
		for (EventEntry& entry : events)
		{
			if (entry.registeredOn &&
			    std::find (unregistered.begin (), unregistered.end (), entry.handler) == unregistered.end ())
			{
				entry.registeredOn->unregisterEventHandler (entry.handler);
				unregistered.push_back (entry.handler);
			}
			// Entries that were waiting are registered too.
			registerEvent (entry, to);
		}
	}

	std::recursive_mutex mutex;
	std::vector<Offer> offers;
	std::vector<TimerEntry> timers;
	std::vector<EventEntry> events;
};

RunLoopRegistry& registry ()
{
	// Built on first use and destroyed when the module unloads.
	static RunLoopRegistry instance;
	return instance;
}

}  // namespace

HostRunLoopOffer::~HostRunLoopOffer ()
{
	// The registry never keeps an offer whose owner is gone.
	withdraw ();
}

bool HostRunLoopOffer::offer (FUnknown* source)
{
	Linux::IRunLoop* runLoop = nullptr;
	// On failure the output is forced back to null, so the registry only withdraws. On success the
	// reference that queryInterface added becomes the offer's.
	if (source && source->queryInterface (Linux::IRunLoop::iid, reinterpret_cast<void**> (&runLoop)) != kResultOk)
		runLoop = nullptr;
	return registry ().offer (this, runLoop);
}

void HostRunLoopOffer::withdraw ()
{
	registry ().withdraw (this);
}

bool HostRunLoopOffer::isOffering () const
{
	return registry ().isOffering (this);
}

Linux::IRunLoop* getHostRunLoop ()
{
	// No reference is added for the caller.
	return registry ().current ();
}

void addHostRunLoopTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
	registry ().addTimer (handler, milliseconds);
}

void removeHostRunLoopTimer (Linux::ITimerHandler* handler)
{
	registry ().removeTimer (handler);
}

void addHostRunLoopEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
	registry ().addEventHandler (handler, fd);
}

void removeHostRunLoopEventHandler (Linux::IEventHandler* handler)
{
	registry ().removeEventHandler (handler);
}

}  // namespace Steinberg
