#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace skinthunder::test {

// Guards a step that must end: when it is still running after `limit`, the watchdog names
// it on standard error and ends the test program with a failure, so a step that hangs or
// stalls makes its test fail instead of holding the test run (CTest runs every test in a
// program of its own). The step has ended when the object goes. The limit is generous: it
// catches a hang, it does not measure speed.
class Watchdog {
public:
    explicit Watchdog(std::string step, std::chrono::seconds limit = std::chrono::seconds(60))
        : what(std::move(step)), watcher([this, limit] {
              std::unique_lock<std::mutex> lock(mutex);
              if (changed.wait_for(lock, limit, [this] { return ended; }))
                  return;
              std::fprintf(stderr, "Failure: \"%s\" did not end within %lld s\n", what.c_str(),
                           static_cast<long long>(limit.count()));
              std::fflush(stderr);
              std::_Exit(EXIT_FAILURE);
          }) {}

    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ended = true;
            changed.notify_all();
        }
        watcher.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
    std::thread watcher;  // last: starts once the members above exist
};

}  // namespace skinthunder::test
