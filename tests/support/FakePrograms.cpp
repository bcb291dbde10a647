/*
 * Puts executable shell scripts in a temporary bin folder at the front of PATH (or as all of it)
 * and reads back what they recorded. The constructor swaps PATH and the destructor restores it, so
 * programs must be started while the object lives. `add` writes one script per name, and each run
 * of it leaves a file runs/<name>.<pid>; `runs` and `waitForRuns` only read those files.
 */
#include "tests/support/FakePrograms.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/stat.h>

namespace skinthunder::test {

FakePrograms::FakePrograms(bool keepSystemPath) {
    const char* path = std::getenv("PATH");
    hadPath = path != nullptr;
    previousPath = path ? path : "";
    std::filesystem::create_directories(dir.file("bin"));
    std::filesystem::create_directories(dir.file("runs"));
    // With PATH unset there is nothing to keep, so only the bin folder is searched even when
    // keepSystemPath is true.
    const std::string searched = keepSystemPath && hadPath ? dir.file("bin") + ":" + previousPath : dir.file("bin");
    ::setenv("PATH", searched.c_str(), 1);
}

FakePrograms::~FakePrograms() {
    if (hadPath)
        ::setenv("PATH", previousPath.c_str(), 1);
    else
        ::unsetenv("PATH");
}

void FakePrograms::add(const std::string& name, int exitCode) {
    const std::string script = dir.file("bin/" + name);
    const std::string record = dir.file("runs/" + name);
    {
        std::ofstream out(script);
        // Each argument ends with a NUL byte; the record appears whole, by a rename.
        out << "#!/bin/sh\n"
            << "record='" << record << ".'$$\n"
            << "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$record.part\"\n"
            << "/bin/mv \"$record.part\" \"$record\"\n"
            << "exit " << exitCode << "\n";
    }
    ::chmod(script.c_str(), 0700);
}

std::vector<std::vector<std::string>> FakePrograms::runs(const std::string& name) const {
    std::vector<std::vector<std::string>> result;
    const std::string prefix = name + ".";
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("runs"))) {
        const std::string file = entry.path().filename().string();
        // Skips other programs' records and any .part file a run is still writing; a record shows
        // up only after its rename.
        if (file.rfind(prefix, 0) != 0 || file.find(".part") != std::string::npos)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        size_t start = 0;
        // Splits on the NUL that ends each argument: "a\0\0b\0" gives {"a", "", "b"}, and a run
        // without arguments gives an empty vector.
        for (size_t end = bytes.find('\0'); end != std::string::npos; end = bytes.find('\0', start)) {
            arguments.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        result.push_back(arguments);
    }
    return result;
}

bool FakePrograms::waitForRuns(const std::string& name, size_t count, double seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Rereads the whole runs folder on each 5 ms poll, and only finished runs are counted.
    while (runs(name).size() < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace skinthunder::test
