#pragma once

#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/IPlatformRunLoop.h"

#include <functional>

namespace VSTGUI {

// A repeating timer on the kit's run loop. Each tick either calls the callback or sends the
// message kMsgTimer ("timer fired") to the listener's `notify`, with the timer as sender.
// A timer started while no run loop is current starts ticking when one is set. Stopping it from
// inside its own tick is allowed (no further tick), and so is releasing it there: the timer
// stays alive until its tick returns.
class CVSTGUITimer : public CBaseObject, private IRunLoopTimerHandler {
public:
    static constexpr const char* kMsgTimer = "timer fired";

    CVSTGUITimer(CBaseObject* listener, uint32_t intervalMs = 100, bool startNow = false);
    CVSTGUITimer(std::function<void(CVSTGUITimer*)> callback, uint32_t intervalMs = 100, bool startNow = true);

    bool start();
    bool stop();
    bool isRunning() const { return running_; }
    // Changes the interval; a running timer restarts its count.
    bool setFireTime(uint32_t intervalMs);
    uint32_t getFireTime() const { return interval_; }

    // The listener is not remembered; whoever owns the timer clears it (or stops the timer)
    // before the listener goes.
    void setListener(CBaseObject* listener) { listener_ = listener; }

protected:
    ~CVSTGUITimer() override;

private:
    void onRunLoopTimer() override;

    CBaseObject* listener_ = nullptr;
    std::function<void(CVSTGUITimer*)> callback_;
    uint32_t interval_;
    bool running_ = false;
};

}  // namespace VSTGUI
