// Dropped URI lists: local file URIs become paths, everything else is left out.

#include "platform/vstgui/x11/UriList.h"

#include <gtest/gtest.h>

namespace {

using namespace VSTGUI::X11;

TEST(UriListTest, FileUris) {
    const struct {
        const char* uri;
        bool local;
        const char* path;
    } cases[] = {
        {"file:///home/me/kick.wav", true, "/home/me/kick.wav"},
        {"file:///home/me/My%20Kit/snare%2301.wav", true, "/home/me/My Kit/snare#01.wav"},
        {"file:///tmp/caf%C3%A9.aif", true, "/tmp/caf\xC3\xA9.aif"},
        {"FILE:///Upper/Case", true, "/Upper/Case"},
        {"file://localhost/a/b", true, "/a/b"},
        {"file://LocalHost/a/b", true, "/a/b"},
        {"file://studio-box/a/b", true, "/a/b"},  // this machine's own name
        {"file:/single/slash", true, "/single/slash"},
        {"file:///with?query#and-fragment", true, "/with"},
        {"file:///ends/in/%2", false, ""},
        {"file:///bad/%zz", false, ""},
        {"file:///nul/%00/byte", false, ""},
        {"file://otherhost/a/b", false, ""},
        {"file://localhost", false, ""},
        {"file:relative/path", false, ""},
        {"http://example.com/kick.wav", false, ""},
        {"smb://server/share/kick.wav", false, ""},
        {"fil", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        // The path is compared only for local URIs; what a refusal leaves in it is not checked.
        std::string path = "untouched";
        // An ASSERT here ends the whole test at the first wrong verdict, before any path compare.
        ASSERT_EQ(fileUriToPath(c.uri, "studio-box", path), c.local);
        if (c.local) {
            EXPECT_EQ(path, c.path);
        }
    }
}

TEST(UriListTest, ListsKeepOrderSkipCommentsAndCountWhatIsLeftOut) {
    const std::string list =
        "# dragged from a file manager\r\n"
        "file:///a/one.wav\r\n"
        "http://example.com/two.wav\r\n"
        "\r\n"
        "  file:///a/three%20.wav  \n"
        "file://elsewhere/four.wav\r\n"
        "file:///a/five.wav";  // no line end after the last
    size_t refused = 0;
    const auto paths = parseUriList(list, "studio-box", &refused);
    EXPECT_EQ(paths, (std::vector<std::string>{"/a/one.wav", "/a/three .wav", "/a/five.wav"}));
    EXPECT_EQ(refused, 2u);

    // The refused-count pointer can be left out.
    EXPECT_TRUE(parseUriList("", "studio-box").empty());
    EXPECT_TRUE(parseUriList("http://only.example/x\r\n", "studio-box", &refused).empty());
    // refused still held 2 from before, so 1 here shows each call sets the count rather than
    // adding to it.
    EXPECT_EQ(refused, 1u);
}

}  // namespace
