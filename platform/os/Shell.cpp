#include "platform/os/Shell.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace skinthunder::os {

namespace {

std::mutex childrenMutex;
std::vector<pid_t> runningChildren;

// Collects started children that have exited, without blocking.
void collectFinishedChildren() {
    runningChildren.erase(std::remove_if(runningChildren.begin(), runningChildren.end(),
                                         [](pid_t child) {
                                             const pid_t result = ::waitpid(child, nullptr, WNOHANG);
                                             return result != 0;  // exited, or no longer ours
                                         }),
                          runningChildren.end());
}

}  // namespace

bool shellOpen(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos)
        return false;
    // A relative name starting with "-" would be taken for an option.
    const std::string argument = path[0] == '-' ? "./" + path : path;

    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return false;
    sigset_t noSignals, allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    ::posix_spawnattr_setsigmask(&attributes, &noSignals);
    ::posix_spawnattr_setsigdefault(&attributes, &allSignals);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = "xdg-open";
    std::vector<char*> arguments{program.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, program.c_str(), nullptr, &attributes, arguments.data(), environ);
    ::posix_spawnattr_destroy(&attributes);

    std::lock_guard<std::mutex> guard(childrenMutex);
    collectFinishedChildren();
    if (error != 0)
        return false;
    runningChildren.push_back(child);
    return true;
}

}  // namespace skinthunder::os
