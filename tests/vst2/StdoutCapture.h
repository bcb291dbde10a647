#pragma once

// The process's standard output caught where the effect traces.

#include "tests/support/TempDir.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace skinthunder::nkstest {

// Sends what the process writes to its standard output into a file while the object lives;
// `text` flushes and reads it so far.
class StdoutCapture {
public:
    StdoutCapture() {
        std::fflush(stdout);
        saved = ::dup(STDOUT_FILENO);
        path = dir.file("stdout.txt");
        std::FILE* file = std::fopen(path.c_str(), "w");
        ::dup2(::fileno(file), STDOUT_FILENO);
        std::fclose(file);
    }
    ~StdoutCapture() {
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string text() const {
        std::fflush(stdout);
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    test::TempDir dir;
    std::string path;
    int saved = -1;
};

}  // namespace skinthunder::nkstest
