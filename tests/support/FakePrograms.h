#pragma once

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace skinthunder::test {

// Stand-ins for the desktop programs the plug-in starts (xdg-open, dbus-send): small scripts in
// a folder put first on PATH for the object's lifetime. Each run of a stand-in records its
// arguments exactly (each byte, newlines included) and exits with the code it was given, so a
// test sees the argument vector a program was started with.
class FakePrograms {
public:
    // `keepSystemPath`: the rest of PATH stays searchable after the stand-ins (false: only
    // the stand-ins can be found).
    explicit FakePrograms(bool keepSystemPath = true);
    ~FakePrograms();

    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    void add(const std::string& name, int exitCode = 0);
    // The argument vectors of every finished run of `name` (argv[0] left out), in no
    // particular order.
    std::vector<std::vector<std::string>> runs(const std::string& name) const;
    // Waits up to `seconds` until `name` has run `count` times; false on time-out.
    bool waitForRuns(const std::string& name, size_t count, double seconds = 10) const;

private:
    TempDir dir;
    std::string previousPath;
    bool hadPath = false;
};

}  // namespace skinthunder::test
