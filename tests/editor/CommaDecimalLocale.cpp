/*
 * Finds, once per process, a locale whose decimal point is a comma, and switches the C locale to
 * it for the lifetime of each CommaDecimalLocale. findCommaLocale tries a fixed list of installed
 * names and only then compiles de_DE with localedef. It restores the locale that was current
 * before the search, so the search itself changes nothing. The constructor caches the search
 * result under std::call_once, and the destructor restores the saved locale only when its own
 * switch succeeded.
 */
#include "tests/editor/CommaDecimalLocale.h"

#include "tests/support/TempDir.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace skinthunder::test {

namespace {

// Switches the process locale as a side effect; findCommaLocale restores it afterwards.
bool hasCommaDecimalPoint(const char* name) {
    if (!std::setlocale(LC_ALL, name))
        return false;
    const bool comma = std::localeconv()->decimal_point[0] == ',';
    return comma;
}

// Compiles de_DE.UTF-8 into a private folder (removed when the process ends; the
// locale's files may stay mapped until then) and points LOCPATH at it. Empty text on
// failure.
std::string buildGermanLocale() {
    static TempDir folder;
    const std::string target = folder.file("de_DE.UTF-8");
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends localedef's output to /dev/null so it does not mix with test output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, "localedef", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    int status = 0;
    // Retries the wait when a signal interrupts it; the exit status is ignored.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // localedef may warn and still write a usable locale; the caller's check decides.
    ::setenv("LOCPATH", folder.path().c_str(), 1);
    return "de_DE.UTF-8";
}

std::string findCommaLocale() {
    // Copied into a string because the text setlocale returns may be overwritten by the later
    // setlocale calls.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::string found;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "it_IT.UTF-8", "de_DE"}) {
        if (hasCommaDecimalPoint(name)) {
            found = name;
            break;
        }
    }
    if (found.empty()) {
        const std::string built = buildGermanLocale();
        if (!built.empty() && hasCommaDecimalPoint(built.c_str()))
            found = built;
    }
    std::setlocale(LC_ALL, saved.c_str());
    return found;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() {
    static std::once_flag once;
    static std::string available;
    std::call_once(once, [] { available = findCommaLocale(); });
    if (available.empty())
        return;
    // previousC is saved only when a locale is available, and the destructor uses a non-empty name
    // as the sign that a restore is needed.
    previousC = std::setlocale(LC_ALL, nullptr);
    // If the switch fails here, name stays empty: active() reports false and the destructor leaves
    // the unchanged locale alone.
    if (std::setlocale(LC_ALL, available.c_str()))
        name = available;
}

CommaDecimalLocale::~CommaDecimalLocale() {
    if (!name.empty())
        std::setlocale(LC_ALL, previousC.c_str());
}

}  // namespace skinthunder::test
