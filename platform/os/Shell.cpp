#include "platform/os/Shell.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace skinthunder::os {

namespace {

std::mutex childrenMutex;
std::vector<pid_t> runningChildren;

// A bus call of showInFileManager and the folder to open when it fails.
struct FileManagerRequest {
    pid_t child;
    std::string fallbackFolder;
};
std::vector<FileManagerRequest> fileManagerRequests;

// Collects started children that have exited, without blocking.
void collectFinishedChildren() {
    runningChildren.erase(std::remove_if(runningChildren.begin(), runningChildren.end(),
                                         [](pid_t child) {
                                             const pid_t result = ::waitpid(child, nullptr, WNOHANG);
                                             return result != 0;  // exited, or no longer ours
                                         }),
                          runningChildren.end());
}

bool holdsNul(const std::string& text) {
    return text.find('\0') != std::string::npos;
}

// Starts `program` (found through PATH) with the arguments as they stand: no shell, default
// signal handling, an empty signal mask; with `quiet`, its standard output and error go to
// /dev/null. The child's id, or -1 when it could not be started.
pid_t spawnProgram(const std::string& program, const std::vector<std::string>& arguments, bool quiet) {
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return -1;
    sigset_t noSignals, allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    ::posix_spawnattr_setsigmask(&attributes, &noSignals);
    ::posix_spawnattr_setsigdefault(&attributes, &allSignals);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    const bool haveActions = quiet && ::posix_spawn_file_actions_init(&actions) == 0;
    if (haveActions) {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int error =
        ::posix_spawnp(&child, program.c_str(), haveActions ? &actions : nullptr, &attributes, argv.data(), environ);
    if (haveActions)
        ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    return error == 0 ? child : -1;
}

// A relative name starting with "-" would be taken for an option.
std::string asArgument(const std::string& path) {
    return path[0] == '-' ? "./" + path : path;
}

bool startShellOpen(const std::string& path) {
    const pid_t child = spawnProgram("xdg-open", {asArgument(path)}, false);
    if (child < 0)
        return false;
    runningChildren.push_back(child);
    return true;
}

std::string parentFolder(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "/" : parent.string();
}

// Collects the ended bus calls and opens the folder of each that failed. Holds
// childrenMutex.
void collectFileManagerRequests() {
    std::vector<std::string> fallbacks;
    fileManagerRequests.erase(
        std::remove_if(fileManagerRequests.begin(), fileManagerRequests.end(),
                       [&fallbacks](const FileManagerRequest& request) {
                           int status = 0;
                           const pid_t result = ::waitpid(request.child, &status, WNOHANG);
                           if (result == 0)
                               return false;
                           if (result == request.child && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                               fallbacks.push_back(request.fallbackFolder);
                           return true;
                       }),
        fileManagerRequests.end());
    for (const std::string& folder : fallbacks)
        startShellOpen(folder);
}

}  // namespace

bool shellOpen(const std::string& path) {
    if (path.empty() || holdsNul(path))
        return false;
    std::lock_guard<std::mutex> guard(childrenMutex);
    collectFinishedChildren();
    return startShellOpen(path);
}

std::string fileUri(const std::string& absolutePath) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
                           byte == '/';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

bool showInFileManager(const std::string& path) {
    if (path.empty() || holdsNul(path))
        return false;
    std::error_code error;
    std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error || absolute.empty())
        return false;
    if (absolute.size() > 1 && absolute.back() == '/')
        absolute.pop_back();

    std::lock_guard<std::mutex> guard(childrenMutex);
    collectFinishedChildren();
    collectFileManagerRequests();
    // The URI is percent-encoded, so no character of the path (a comma above all, which
    // dbus-send would take for the end of an array element) reaches the bus call's syntax.
    const pid_t child =
        spawnProgram("dbus-send",
                     {"--session", "--print-reply", "--reply-timeout=5000", "--dest=org.freedesktop.FileManager1",
                      "--type=method_call", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                      "array:string:" + fileUri(absolute), "string:"},
                     true);
    if (child < 0)
        return startShellOpen(parentFolder(absolute));
    fileManagerRequests.push_back({child, parentFolder(absolute)});
    return true;
}

bool finishFileManagerRequests() {
    std::lock_guard<std::mutex> guard(childrenMutex);
    collectFinishedChildren();
    collectFileManagerRequests();
    return !fileManagerRequests.empty();
}

}  // namespace skinthunder::os
