#pragma once

#include <string>

namespace skinthunder::test {

// Counts how often the files directly in one folder are opened, by any thread of any
// process (the kernel's inotify), so that a test that reaches a plug-in only through its
// binary can still see it read a file. Opens of the folder itself (listings) are not
// counted. Events arrive shortly after the open: `count` takes those that have arrived.
class FileOpenCounter {
public:
    explicit FileOpenCounter(const std::string& folder);
    ~FileOpenCounter();

    FileOpenCounter(const FileOpenCounter&) = delete;
    FileOpenCounter& operator=(const FileOpenCounter&) = delete;

    // Whether the folder is watched.
    bool ok() const { return watch >= 0; }
    // The opens since the counter was made.
    int count();

private:
    int descriptor = -1;
    int watch = -1;
    int opens = 0;
};

}  // namespace skinthunder::test
