#pragma once

// The host's main-thread run loop, as the module sees it.
//
// Linux has no process-wide event loop, so a plug-in's timers and file-descriptor handlers
// run on the host's `Linux::IRunLoop`. Hosts hand that run loop over in these places:
//   - the context given to `IPluginFactory3::setHostContext`: the documented way for a plug-in
//     to get a run loop while no editor is open (timers of the audio processor, for example);
//   - the context given to `IComponent::initialize` / `IEditController::initialize`, on hosts
//     whose host-application object also answers `Linux::IRunLoop`;
//   - the `IPlugFrame` given to `IPlugView::setFrame`, which every Linux host with plug-in
//     editors does (many hosts offer the run loop only there, so only while an editor is open).
// Each of these places owns a `HostRunLoopOffer` and offers what it receives. The module keeps
// every standing offer; timers and event handlers live on the run loop of the oldest offer
// still standing and move to the next one when that offer is withdrawn.
//
// With no offer standing, handlers wait: a timer created before any run loop is known is
// registered as soon as one is offered. If the host never offers a run loop anywhere, timers
// never call back and event handlers are never notified.
//
// All of this is main-thread work: offers, timers and handlers are created, changed and
// destroyed on the host's main thread (calls are serialised by a lock all the same).

#include "pluginterfaces/gui/iplugview.h"

namespace Steinberg {

class HostRunLoopOffer
{
public:
	HostRunLoopOffer () = default;
	~HostRunLoopOffer ();

	HostRunLoopOffer (const HostRunLoopOffer&) = delete;
	HostRunLoopOffer& operator= (const HostRunLoopOffer&) = delete;

	/** Queries `Linux::IRunLoop` on `source` (a host context or a plug frame) and offers it to
	 *  the module, replacing this object's previous offer. A null source, or one without a run
	 *  loop, only withdraws the previous offer. Returns true when a run loop is now offered. */
	bool offer (FUnknown* source);

	/** Withdraws this object's offer; handlers move to another offered run loop or wait. */
	void withdraw ();

	bool isOffering () const;
};

/** The run loop that the module's handlers currently live on; null while none is offered.
 *  No reference is added: use it only on the main thread, for the moment. */
Linux::IRunLoop* getHostRunLoop ();

/** Calls `handler->onTimer ()` every `milliseconds` on the host's run loop, from now or from
 *  the moment a run loop is offered. The caller keeps the handler alive until it removes it. */
void addHostRunLoopTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds);
void removeHostRunLoopTimer (Linux::ITimerHandler* handler);

/** Calls `handler->onFDIsSet (fd)` whenever `fd` is readable, through the host's run loop, from
 *  now or from the moment a run loop is offered. Removing forgets every descriptor of it. */
void addHostRunLoopEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd);
void removeHostRunLoopEventHandler (Linux::IEventHandler* handler);

namespace Vst {

/** Offers the run loop of the context that the host passes to `initialize` and withdraws it
 *  at `terminate`. For edit controllers: `class MyController : public HostRunLoopClient<EditControllerEx1>`.
 *  (`AudioEffect` does the same by itself.) */
template <class Base>
class HostRunLoopClient : public Base
{
public:
	using Base::Base;

	tresult PLUGIN_API initialize (FUnknown* context) SMTG_OVERRIDE
	{
		const tresult result = Base::initialize (context);
		if (result == kResultOk)
			runLoopOffer.offer (context);
		return result;
	}

	tresult PLUGIN_API terminate () SMTG_OVERRIDE
	{
		runLoopOffer.withdraw ();
		return Base::terminate ();
	}

protected:
	HostRunLoopOffer runLoopOffer;
};

}  // namespace Vst
}  // namespace Steinberg
