#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace skinthunder::vst3host {

// The host's main-thread run loop as plug-ins see it (`Linux::IRunLoop`): registered timers and
// file-descriptor handlers, called when the host pumps the loop. The host owns it; plug-in
// references are counted (to find leaks) but never delete it.
//
// Time is virtual: `pumpTimers` advances the loop's clock by a given amount and calls every
// timer that falls due on the way, in time order, as often as it falls due. `runFor` does the
// same against the real clock, sleeping until the next due timer or readable descriptor.
class RunLoop final : public Steinberg::Linux::IRunLoop
{
public:
	RunLoop () = default;
	~RunLoop ();

	RunLoop (const RunLoop&) = delete;
	RunLoop& operator= (const RunLoop&) = delete;

	/** Advances the clock by `elapsedMs`, calling due timers, then notifies handlers of
	 *  descriptors that are readable right now. */
	void pumpTimers (double elapsedMs);

	/** Runs the loop for `realMs` of wall-clock time. */
	void runFor (double realMs);

	double nowMs () const { return clockMs; }
	std::size_t timerCount () const;
	std::size_t eventHandlerCount () const;
	/** References that plug-ins hold on this run loop right now. */
	Steinberg::uint32 referenceCount () const { return references.load (); }

	//--- Linux::IRunLoop
	Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
	                                                    Steinberg::Linux::FileDescriptor fd) override;
	Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
	Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler,
	                                             Steinberg::Linux::TimerInterval milliseconds) override;
	Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

	//--- FUnknown
	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override { return ++references; }
	Steinberg::uint32 PLUGIN_API release () override { return --references; }

private:
	struct Timer
	{
		Steinberg::Linux::ITimerHandler* handler;  // holds one reference
		double intervalMs;
		double dueMs;
	};
	struct EventHandler
	{
		Steinberg::Linux::IEventHandler* handler;  // holds one reference
		Steinberg::Linux::FileDescriptor fd;
	};

	void advanceTo (double targetMs);
	void pollDescriptors (int timeoutMs);
	double nextDueMs () const;

	std::vector<Timer> timers;
	std::vector<EventHandler> eventHandlers;
	double clockMs = 0.0;
	std::atomic<Steinberg::uint32> references {0};
};

}  // namespace skinthunder::vst3host
