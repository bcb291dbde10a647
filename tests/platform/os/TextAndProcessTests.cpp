/*
 * Covers isValidUtf8 on well-formed and malformed byte sequences, and shows debugOutput writes its
 * bytes unchanged to descriptor 2. It adds no newline and passes a NUL through. It also shows
 * shellOpen refuses an empty path and one holding a NUL. The debugOutput test points stderr at a
 * temporary file with dup2, restores it, then reads the file back.
 */
#include "platform/os/DebugOutput.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Shell.h"
#include "platform/os/Utf8.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace skinthunder::os {
namespace {

TEST(Utf8, AcceptsWellFormedTextOnly) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // Strings holding a NUL are built with an explicit length so the bytes after it are kept.
    const Case cases[] = {
        {"", true},
        {"plain ascii.wav", true},
        {"Kl\xC3\xA4nge", true},                    // two-byte sequence
        {"\xE2\x82\xAC", true},                     // euro sign
        {"\xF0\x9F\xA5\x81", true},                 // four-byte sequence
        {"\xF4\x8F\xBF\xBF", true},                 // U+10FFFF
        {std::string("a\0b", 3), true},             // NUL is a valid code point
        {"\x80", false},                            // stray continuation byte
        {"\xC3", false},                            // truncated
        {"\xE2\x82", false},                        // truncated
        {"\xC0\xAF", false},                        // overlong "/"
        {"\xE0\x80\xAF", false},                    // overlong
        {"\xF0\x80\x80\xAF", false},                // overlong
        {"\xED\xA0\x80", false},                    // surrogate
        {"\xF4\x90\x80\x80", false},                // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"ok\xC3\x28", false},                      // second byte not a continuation
        {"\xE2\x82\x41", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

TEST(DebugOutput, WritesTheTextUnchangedToStandardError) {
    test::TempDir dir;
    const std::string capture = dir.file("stderr");
    const int file = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    // A copy of the real stderr, used to restore descriptor 2 after the capture so later output is
    // not lost in the file.
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ::dup2(file, STDERR_FILENO);
    debugOutput("POLYPHONY EXCEEDED!\n");
    // The view's length of 11 includes a trailing NUL. Together with the 20 bytes before it, this
    // gives the 31 bytes expected below.
    debugOutput(std::string_view("no newline\0", 11));
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);

    std::string written;
    ASSERT_EQ(readFile(capture, written), 0);
    EXPECT_EQ(written, std::string("POLYPHONY EXCEEDED!\nno newline\0", 31));
}

TEST(ShellOpen, RefusesEmptyPaths) {
    EXPECT_FALSE(shellOpen(""));
    // The explicit length keeps the NUL inside the path.
    EXPECT_FALSE(shellOpen(std::string("a\0b", 3)));
}

}  // namespace
}  // namespace skinthunder::os
