/*
 * Implements the timer by registering it with RunLoop while running_ is set and forwarding each
 * tick to the callback or, when there is none, to the listener's notify. The interval is never
 * below 1 ms: the constructors and setFireTime turn 0 into 1.
 */
#include "platform/vstgui/CVSTGUITimer.h"

#include <algorithm>

namespace VSTGUI {

CVSTGUITimer::CVSTGUITimer(CBaseObject* listener, uint32_t intervalMs, bool startNow)
    : listener_(listener), interval_(std::max<uint32_t>(intervalMs, 1)) {
    if (startNow)
        start();
}

CVSTGUITimer::CVSTGUITimer(std::function<void(CVSTGUITimer*)> callback, uint32_t intervalMs, bool startNow)
    : callback_(std::move(callback)), interval_(std::max<uint32_t>(intervalMs, 1)) {
    if (startNow)
        start();
}

CVSTGUITimer::~CVSTGUITimer() {
    stop();
}

bool CVSTGUITimer::start() {
    // Starting a running timer registers nothing new and still answers true.
    if (running_)
        return true;
    running_ = true;
    RunLoop::addTimer(this, interval_);
    return true;
}

bool CVSTGUITimer::stop() {
    if (!running_)
        return false;
    running_ = false;
    RunLoop::removeTimer(this);
    return true;
}

bool CVSTGUITimer::setFireTime(uint32_t intervalMs) {
    interval_ = std::max<uint32_t>(intervalMs, 1);
    // Adding a running timer again with the new interval is what restarts its count.
    if (running_)
        RunLoop::addTimer(this, interval_);
    return true;
}

void CVSTGUITimer::onRunLoopTimer() {
    // A tick delivered after stop() calls neither the callback nor the listener.
    if (!running_)
        return;
    SharedPointer<CVSTGUITimer> keep(this);  // the tick may release the last other reference
    // The callback wins when both are set, e.g. after setListener on a callback timer.
    if (callback_)
        callback_(this);
    else if (listener_)
        listener_->notify(this, kMsgTimer);
}

}  // namespace VSTGUI
