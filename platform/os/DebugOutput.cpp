/*
 * Writes the text to standard error in a loop until every byte is out, retrying after signal
 * interruptions and silently giving up on any other error.
 */
#include "platform/os/DebugOutput.h"

#include <cerrno>

#include <unistd.h>

namespace skinthunder::os {

void debugOutput(std::string_view text) {
    const char* bytes = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, bytes, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;  // nowhere to report a failing trace channel
        }
        // A short write advances past the bytes already taken.
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace skinthunder::os
