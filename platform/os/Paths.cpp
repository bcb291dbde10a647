/*
 * Works out the current user's folder for application data. An absolute $XDG_DATA_HOME wins;
 * otherwise the home folder (an absolute $HOME, else the user database entry for the real user id)
 * gets "/.local/share" appended. Null or relative values are skipped, and the result is empty when
 * no home folder can be found.
 */
#include "platform/os/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

namespace skinthunder::os {

namespace {

bool isAbsolute(const char* text) {
    return text && text[0] == '/';
}

// Removes trailing separators but keeps a lone "/".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string homeFromUserDatabase() {
    long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::size_t size = suggested > 0 ? static_cast<std::size_t>(suggested) : 16384;
    // The size sysconf suggests can be -1, so 16384 is the fallback. Each ERANGE doubles the
    // buffer, for eight tries at most: 16384, 32768, up to 2097152 bytes. After that the result is
    // empty.
    for (int attempt = 0; attempt < 8; ++attempt, size *= 2) {
        std::vector<char> buffer(size);
        passwd record;
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found);
        if (error == ERANGE)
            continue;
        if (error != 0 || !found || !isAbsolute(found->pw_dir))
            return {};
        return found->pw_dir;
    }
    return {};
}

}  // namespace

std::string localAppDataFolder() {
    // Relative values are invalid by the XDG rules and are ignored.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (isAbsolute(dataHome))
        return withoutTrailingSlash(dataHome);

    const char* homeVariable = std::getenv("HOME");
    std::string home = isAbsolute(homeVariable) ? std::string(homeVariable) : homeFromUserDatabase();
    if (home.empty())
        return {};
    home = withoutTrailingSlash(home);
    // Without this, a home of "/" would give "//.local/share"; clearing it gives "/.local/share".
    if (home == "/")
        home.clear();
    return home + "/.local/share";
}

}  // namespace skinthunder::os
