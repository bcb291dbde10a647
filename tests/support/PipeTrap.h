#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder::test {

// A named pipe that nobody writes to: whatever opens it for reading the ordinary way waits
// for a writer forever. After `limit` a watchdog keeps releasing such readers (it opens the
// pipe for writing and closes it at once, so a reader sees an empty file), so code that
// must never block on the pipe makes its test fail instead of hanging it;
// `releasedAReader` tells. The pipe is removed with the object.
class PipeTrap {
public:
    explicit PipeTrap(std::string where, std::chrono::seconds limit = std::chrono::seconds(20))
        : pipePath(std::move(where)), made(::mkfifo(pipePath.c_str(), 0600) == 0), watchdog([this, limit] {
              std::unique_lock<std::mutex> lock(mutex);
              if (changed.wait_for(lock, limit, [this] { return stopping; }))
                  return;
              while (!stopping) {
                  // Succeeds only while someone holds the pipe open for reading.
                  const int fd = ::open(pipePath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      released = true;
                      ::close(fd);
                  }
                  changed.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopping; });
              }
          }) {}

    ~PipeTrap() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
            changed.notify_all();
        }
        watchdog.join();
        if (made)
            ::unlink(pipePath.c_str());
    }

    PipeTrap(const PipeTrap&) = delete;
    PipeTrap& operator=(const PipeTrap&) = delete;

    const std::string& path() const { return pipePath; }
    bool ok() const { return made; }
    bool releasedAReader() const {
        std::lock_guard<std::mutex> lock(mutex);
        return released;
    }

private:
    std::string pipePath;
    bool made;
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    bool released = false;
    std::thread watchdog;  // last: starts once the members above exist
};

}  // namespace skinthunder::test
