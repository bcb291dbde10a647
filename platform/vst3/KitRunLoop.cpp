/*
 * Carries the GUI kit's timers and descriptor watches over to the host's run loop. Each kit
 * handler gets one ref-counted forwarder. The forwarder is handed to the host-run-loop registry
 * and kept in a list here, where later calls find it again by its handler pointer. Unregistering
 * takes it off the host, detaches it and drops it from the list. One run loop object lives for the
 * whole module, and a use count decides when it is the kit's current run loop.
 */
#include "platform/vst3/KitRunLoop.h"

#include "platform/vst3/HostRunLoop.h"
#include "platform/vstgui/IPlatformRunLoop.h"

#include "base/source/fobject.h"

#include <algorithm>
#include <vector>

namespace Steinberg {
namespace {

// What the host's run loop holds for one kit timer. Hosts may keep their reference after the
// timer is gone, so it only forwards while the kit's handler is still registered.
class TimerForwarder final : public FObject, public Linux::ITimerHandler
{
public:
	explicit TimerForwarder (VSTGUI::IRunLoopTimerHandler* target) : target (target) {}

	void PLUGIN_API onTimer () SMTG_OVERRIDE
	{
		// The kit's callback may unregister its own handler, which drops the list's reference;
		// this local reference keeps the forwarder alive until the call returns.
		IPtr<TimerForwarder> keepAlive (this);
		if (target)
			target->onRunLoopTimer ();
	}
	void detach () { target = nullptr; }
	VSTGUI::IRunLoopTimerHandler* handler () const { return target; }

	OBJ_METHODS (TimerForwarder, FObject)
	DEFINE_INTERFACES
	DEF_INTERFACE (Linux::ITimerHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	// Not owned; detach clears it so a forwarder the host still holds never calls a handler that
	// is gone.
	VSTGUI::IRunLoopTimerHandler* target;
};

// The same for a kit descriptor watch (one forwarder carries all descriptors of its handler).
class FdForwarder final : public FObject, public Linux::IEventHandler
{
public:
	explicit FdForwarder (VSTGUI::IRunLoopFdHandler* target) : target (target) {}

	void PLUGIN_API onFDIsSet (Linux::FileDescriptor fd) SMTG_OVERRIDE
	{
		IPtr<FdForwarder> keepAlive (this);
		if (target)
			target->onRunLoopFdReadable (fd);
	}
	void detach () { target = nullptr; }
	VSTGUI::IRunLoopFdHandler* handler () const { return target; }

	OBJ_METHODS (FdForwarder, FObject)
	DEFINE_INTERFACES
	DEF_INTERFACE (Linux::IEventHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

private:
	VSTGUI::IRunLoopFdHandler* target;
};

class HostBackedRunLoop final : public VSTGUI::IPlatformRunLoop
{
public:
	~HostBackedRunLoop () override
	{
		// Reached when the module unloads, after the registry may be gone: whatever a leaking
		// caller left registered only stops forwarding.
		for (auto& timer : timers) timer->detach ();
		for (auto& watch : watches) watch->detach ();
	}

	bool registerTimer (VSTGUI::IRunLoopTimerHandler* handler, uint32_t intervalMs) override
	{
		if (!handler)
			return false;
		// Registering the same handler again reuses its forwarder instead of adding a second one.
		IPtr<TimerForwarder> forwarder = find (timers, handler);
		if (!forwarder)
		{
			forwarder = owned (new TimerForwarder (handler));
			timers.push_back (forwarder);
		}
		// Registering again replaces the interval.
		addHostRunLoopTimer (forwarder, std::max<uint32_t> (intervalMs, 1));
		return true;
	}

	void unregisterTimer (VSTGUI::IRunLoopTimerHandler* handler) override
	{
		IPtr<TimerForwarder> forwarder = find (timers, handler);
		if (!forwarder)
			return;
		// The forwarder comes off the host first and is then detached, in case the host keeps a
		// reference; erasing drops the list's reference, which may free it.
		removeHostRunLoopTimer (forwarder);
		forwarder->detach ();
		timers.erase (std::find (timers.begin (), timers.end (), forwarder));
	}

	bool registerFdHandler (VSTGUI::IRunLoopFdHandler* handler, int fd) override
	{
		if (!handler || fd < 0)
			return false;
		IPtr<FdForwarder> forwarder = find (watches, handler);
		if (!forwarder)
		{
			forwarder = owned (new FdForwarder (handler));
			watches.push_back (forwarder);
		}
		// Each call adds another descriptor to this handler's single forwarder.
		addHostRunLoopEventHandler (forwarder, fd);
		return true;
	}

	void unregisterFdHandler (VSTGUI::IRunLoopFdHandler* handler) override
	{
		IPtr<FdForwarder> forwarder = find (watches, handler);
		if (!forwarder)
			return;
		removeHostRunLoopEventHandler (forwarder);
		forwarder->detach ();
		watches.erase (std::find (watches.begin (), watches.end (), forwarder));
	}

private:
	// Linear search by handler pointer; null when the handler has no forwarder.
	template <class Forwarder, class Handler>
	static IPtr<Forwarder> find (const std::vector<IPtr<Forwarder>>& list, Handler* handler)
	{
		for (const auto& forwarder : list)
		{
			if (forwarder->handler () == handler)
				return forwarder;
		}
		return nullptr;
	}

	std::vector<IPtr<TimerForwarder>> timers;
	std::vector<IPtr<FdForwarder>> watches;
};

struct State
{
	HostBackedRunLoop runLoop;
	int users = 0;
};

State& state ()
{
	// Created on first use and destroyed at module unload, which runs the run loop's destructor.
	static State instance;
	return instance;
}

}  // namespace

void KitRunLoop::acquire ()
{
	State& s = state ();
	// Post-increment: only the call that takes the count from 0 to 1 installs the run loop.
	if (s.users++ == 0)
		VSTGUI::RunLoop::setCurrent (&s.runLoop);
}

void KitRunLoop::release ()
{
	State& s = state ();
	// An unmatched release is ignored, so the count never goes below zero.
	if (s.users == 0)
		return;
	// When the last use goes, the current run loop is cleared only if it is still this one; one
	// installed by other code in the meantime stays.
	if (--s.users == 0 && VSTGUI::RunLoop::getCurrent () == &s.runLoop)
		VSTGUI::RunLoop::setCurrent (nullptr);
}

bool KitRunLoop::isInstalled ()
{
	return VSTGUI::RunLoop::getCurrent () == &state ().runLoop;
}

}  // namespace Steinberg
