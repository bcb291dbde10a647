#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace skinthunder::test {

// Holds a thread at one point until the test lets it go, so the test can check what other
// threads can still do meanwhile. The held thread calls `arriveAndWait`; the test waits for
// the arrival, looks around, then opens the gate. A watchdog opens it after `limit` (and so
// does the destructor), so a thread that should not wait for the held one makes the test
// fail instead of hanging it; `openedByWatchdog` tells.
class HoldGate {
public:
    explicit HoldGate(std::chrono::seconds limit = std::chrono::seconds(30))
        : watchdog([this, limit] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!changed.wait_for(lock, limit, [this] { return opened; })) {
                  opened = true;
                  byWatchdog = true;
                  changed.notify_all();
              }
          }) {}

    ~HoldGate() {
        open();
        watchdog.join();
    }

    HoldGate(const HoldGate&) = delete;
    HoldGate& operator=(const HoldGate&) = delete;

    // The held thread: waits here while the gate is closed (returns at once once open).
    void arriveAndWait() {
        std::unique_lock<std::mutex> lock(mutex);
        ++arrivals;
        ++waiting;
        changed.notify_all();
        changed.wait(lock, [this] { return opened; });
        --waiting;
    }

    // The test: true once a thread has arrived; false when the watchdog opened the gate first.
    bool waitForArrival() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return arrivals > 0 || opened; });
        return arrivals > 0 && !byWatchdog;
    }

    void open() {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        changed.notify_all();
    }

    // A thread is held at the gate right now.
    bool isHolding() const {
        std::lock_guard<std::mutex> lock(mutex);
        return waiting > 0 && !opened;
    }

    bool openedByWatchdog() const {
        std::lock_guard<std::mutex> lock(mutex);
        return byWatchdog;
    }

private:
    mutable std::mutex mutex;
    std::condition_variable changed;
    int arrivals = 0;
    int waiting = 0;
    bool opened = false;
    bool byWatchdog = false;
    std::thread watchdog;  // last: starts once the members above exist
};

}  // namespace skinthunder::test
