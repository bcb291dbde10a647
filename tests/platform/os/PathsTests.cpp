/*
 * Checks which folder localAppDataFolder picks for many XDG_DATA_HOME and HOME settings, and that
 * it returns the test support's data home while one is in scope. Each case sets or removes both
 * variables through ScopedVariable guards, which put back the earlier values when the loop
 * iteration ends. Expectations starting with "<user>" are rewritten with the home folder from the
 * user database. Those cases are skipped when that home is missing or not absolute.
 */
#include "platform/os/Paths.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace skinthunder::os {
namespace {

// Sets or removes one environment variable for the object's lifetime.
class ScopedVariable {
public:
    // Saves any current value before changing the variable, so the destructor can restore it. A
    // present value is set with overwrite on, and nullopt removes the variable.
    ScopedVariable(const char* variableName, std::optional<std::string> value) : name(variableName) {
        if (const char* old = std::getenv(name))
            previous = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Puts back exactly what the constructor found, a value or no variable at all, so no case
    // leaks into the next one or into later tests.
    ~ScopedVariable() {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    // Holds only the pointer it was given, so the text must outlive the object; here it is always
    // a string literal.
    const char* name;
    std::optional<std::string> previous;
};

// Returns the passwd home of the real user id, or an empty string when there is no record or no
// directory field.
std::string homeOfUserRecord() {
    const passwd* record = getpwuid(getuid());
    return record && record->pw_dir ? record->pw_dir : "";
}

TEST(LocalAppDataFolder, FollowsXdgDataHomeThenHome) {
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string expected;  // "<user>" stands for the user database's home folder
    };
    const Case cases[] = {
        {"/data/home", "/home/u", "/data/home"},
        {"/data/home//", "/home/u", "/data/home"},                // trailing separators dropped
        {"", "/home/u", "/home/u/.local/share"},                  // empty counts as unset
        {std::nullopt, "/home/u/", "/home/u/.local/share"},
        {"relative/data", "/home/u", "/home/u/.local/share"},     // relative values are invalid
        {std::nullopt, "relative/home", "<user>/.local/share"},
        {std::nullopt, std::nullopt, "<user>/.local/share"},
        {std::nullopt, "/", "/.local/share"},
    };
    // Read once before the loop, because the user database does not follow the HOME changes made
    // by each case.
    const std::string userHome = homeOfUserRecord();
    for (const Case& c : cases) {
        ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedVariable home("HOME", c.home);
        std::string expected = c.expected;
        // rfind at position 0 is a prefix test. substr(6) drops the six characters of "<user>".
        // For example, a home of "/home/me" gives "/home/me/.local/share", and a home of "/" gives
        // "/.local/share" rather than "//.local/share".
        if (expected.rfind("<user>", 0) == 0) {
            if (userHome.empty() || userHome[0] != '/')
                continue;  // no usable user record in this environment
            expected = (userHome == "/" ? std::string() : userHome) + expected.substr(6);
        }
        EXPECT_EQ(localAppDataFolder(), expected)
            << "XDG_DATA_HOME=" << c.dataHome.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
}

TEST(LocalAppDataFolder, UsesTheTestDataHome) {
    test::ScopedDataHome scoped;
    EXPECT_EQ(localAppDataFolder(), scoped.dataHome());
}

}  // namespace
}  // namespace skinthunder::os
