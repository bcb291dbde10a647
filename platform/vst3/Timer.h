#pragma once

// The platform timer of the SDK's base module, on Linux: ticks come from the host's run loop
// (see HostRunLoop.h for where the module finds it). A timer created while no run loop is
// known starts ticking as soon as the host offers one; if no host ever offers one, it never
// ticks. Ticks arrive on the host's main thread.

#include "base/source/fobject.h"

#include <functional>

namespace Steinberg {

class ITimerCallback;

class Timer : public FObject
{
public:
	/** Creates a timer that calls `callback->onTimer (timer)` every `milliseconds` (at least 1)
	 *  until it is stopped or its last reference is released. The caller owns the returned
	 *  reference and must stop or release the timer before the callback goes away.
	 *  Returns null for a null callback. Create, stop and release on the main thread. */
	static Timer* create (ITimerCallback* callback, uint32 milliseconds);

	/** Stops the ticks for good; no callback runs after this returns. */
	virtual void stop () = 0;

	OBJ_METHODS (Timer, FObject)
};

class ITimerCallback
{
public:
	virtual ~ITimerCallback () {}
	virtual void onTimer (Timer* timer) = 0;
};

/** A timer callback made of a function object. */
class TimerCallback final : public ITimerCallback
{
public:
	using Function = std::function<void (Timer*)>;

	explicit TimerCallback (Function function) : function (std::move (function)) {}
	void onTimer (Timer* timer) override { function (timer); }

private:
	Function function;
};

}  // namespace Steinberg
