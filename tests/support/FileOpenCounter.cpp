#include "tests/support/FileOpenCounter.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace skinthunder::test {

FileOpenCounter::FileOpenCounter(const std::string& folder) : descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // The closes are watched too: the kernel merges an event into an identical one still
    // unread, so two opens of one file in a row would count once.
    if (descriptor >= 0)
        watch = inotify_add_watch(descriptor, folder.c_str(), IN_OPEN | IN_CLOSE);
}

FileOpenCounter::~FileOpenCounter() {
    if (descriptor >= 0)
        close(descriptor);
}

int FileOpenCounter::count() {
    if (watch < 0)
        return opens;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = read(descriptor, buffer, sizeof buffer);
        if (length <= 0)
            return opens;
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            if ((event.mask & IN_OPEN) && !(event.mask & IN_ISDIR) && event.len > 0)
                ++opens;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}

}  // namespace skinthunder::test
