// The desktop programs the plug-in starts: each gets its path as one argument exactly as it
// stands (no shell reads it), the file manager is asked over the session bus with a
// percent-encoded file URI, and its folder is opened instead when no file manager answers.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/os/Shell.h"
#include "tests/support/FakePrograms.h"

namespace skinthunder::os {
namespace {

using Arguments = std::vector<std::string>;

// Paths a shell would take apart or act on.
const char* const kHostilePaths[] = {
    "/tmp/My Kit/kick 01.wav", "/tmp/$(touch /tmp/skinthunder-pwned)/a.wav",
    "/tmp/a;b|c&d/`id`.wav",   "/tmp/it's \"quoted\"/x.wav",
    "/tmp/new\nline/x.wav",    "/tmp/comma,and%25/x,y.wav",
};

TEST(ShellOpen, HandsThePathToXdgOpenAsOneArgument) {
    ::unlink("/tmp/skinthunder-pwned");
    test::FakePrograms fakes;
    fakes.add("xdg-open");
    size_t runs = 0;
    for (const char* path : kHostilePaths) {
        ASSERT_TRUE(shellOpen(path)) << path;
        ASSERT_TRUE(fakes.waitForRuns("xdg-open", ++runs)) << path;
    }
    // A relative name starting with "-" is no option.
    ASSERT_TRUE(shellOpen("-rf"));
    ASSERT_TRUE(fakes.waitForRuns("xdg-open", ++runs));

    std::vector<Arguments> expected;
    for (const char* path : kHostilePaths)
        expected.push_back({path});
    expected.push_back({"./-rf"});
    std::vector<Arguments> seen = fakes.runs("xdg-open");
    std::sort(seen.begin(), seen.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seen, expected);
    EXPECT_NE(::access("/tmp/skinthunder-pwned", F_OK), 0) << "a shell ran a command inside a path";
}

TEST(ShellOpen, RefusesWhatCannotBeAPath) {
    test::FakePrograms fakes(false);  // nothing to start at all
    EXPECT_FALSE(shellOpen("/tmp/x.wav"));
    EXPECT_FALSE(showInFileManager(""));
    EXPECT_FALSE(showInFileManager(std::string("/tmp/a\0b", 8)));
    EXPECT_FALSE(showInFileManager("/tmp/x.wav"));
}

TEST(FileUri, EncodesEveryByteButUnreservedOnesAndSlashes) {
    struct Case {
        std::string path, uri;
    };
    const Case cases[] = {
        {"/tmp/Kick-01_a.b~c.wav", "file:///tmp/Kick-01_a.b~c.wav"},
        {"/tmp/My Kit/x,y.wav", "file:///tmp/My%20Kit/x%2Cy.wav"},
        {"/a%b/#?&=+;", "file:///a%25b/%23%3F%26%3D%2B%3B"},
        {"/caf\xC3\xA9/\n", "file:///caf%C3%A9/%0A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileUri(c.path), c.uri) << c.path;
}

// The file manager is asked to show the item itself; a bus call that fails (no file manager
// on the bus) opens the folder holding it instead.
TEST(ShowInFileManager, AsksTheFileManagerAndFallsBackToTheFolder) {
    for (const int busAnswer : {0, 1}) {
        test::FakePrograms fakes;
        fakes.add("dbus-send", busAnswer);
        fakes.add("xdg-open");
        const std::string path = "/tmp/My Kit,2/$(x) kick.wav";
        ASSERT_TRUE(showInFileManager(path));
        ASSERT_TRUE(fakes.waitForRuns("dbus-send", 1));
        const Arguments call{"--session",
                             "--print-reply",
                             "--reply-timeout=5000",
                             "--dest=org.freedesktop.FileManager1",
                             "--type=method_call",
                             "/org/freedesktop/FileManager1",
                             "org.freedesktop.FileManager1.ShowItems",
                             "array:string:file:///tmp/My%20Kit%2C2/%24%28x%29%20kick.wav",
                             "string:"};
        EXPECT_EQ(fakes.runs("dbus-send"), std::vector<Arguments>{call});

        // The timer collects the bus call's answer.
        for (int i = 0; i < 2000 && finishFileManagerRequests(); ++i)
            usleep(1000);
        EXPECT_FALSE(finishFileManagerRequests());
        if (busAnswer == 0) {
            usleep(50000);
            EXPECT_TRUE(fakes.runs("xdg-open").empty()) << "the file manager answered";
        } else {
            ASSERT_TRUE(fakes.waitForRuns("xdg-open", 1));
            EXPECT_EQ(fakes.runs("xdg-open"), std::vector<Arguments>{{"/tmp/My Kit,2"}});
        }
    }
}

TEST(ShowInFileManager, WithoutTheBusProgramOpensTheFolderAtOnce) {
    test::FakePrograms fakes(false);
    fakes.add("xdg-open");
    ASSERT_TRUE(showInFileManager("/tmp/kits/snare.wav"));
    ASSERT_TRUE(fakes.waitForRuns("xdg-open", 1));
    EXPECT_EQ(fakes.runs("xdg-open"), std::vector<Arguments>{{"/tmp/kits"}});
}

}  // namespace
}  // namespace skinthunder::os
