// What the editor makes of dropped items before it sends anything: the path of an XML text,
// and what a path dropped on a strip asks for, looked at without opening it.

#include "editor/DroppedPaths.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace skinthunder {
namespace {

TEST(DroppedPaths, XmlTextsNameTheirFirstNonEmptyFilename) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><item><filename>/kits/kick.wav</filename></item>", "/kits/kick.wav"},
        {"<?XML version=\"1.0\"?><filename>/a.wav</filename>", "/a.wav"},  // the start in any case
        // The first element is empty: the next one in document order counts.
        {"<?xml version=\"1.0\"?><list><a><filename/></a><b><filename>/b.wav</filename></b></list>", "/b.wav"},
        {"<?xml version=\"1.0\"?><r><filename><![CDATA[/c d.wav]]></filename></r>", "/c d.wav"},
        {"<?xml version=\"1.0\"?><r><filename>/a&amp;b.wav</filename></r>", "/a&b.wav"},
        // Inside a "filename" element nothing further is searched; the name counts exactly.
        {"<?xml version=\"1.0\"?><r><filename><filename>/x.wav</filename></filename></r>", ""},
        {"<?xml version=\"1.0\"?><r><FileName>/x.wav</FileName></r>", ""},
        // Only absolute paths.
        {"<?xml version=\"1.0\"?><r><filename>kits/kick.wav</filename></r>", ""},
        {"<?xml version=\"1.0\"?><r><filename>~/kick.wav</filename></r>", ""},
        {"<?xml version=\"1.0\"?><r><filename>file:///kick.wav</filename></r>", ""},
        // No XML declaration at the very start, or no well-formed document.
        {" <?xml version=\"1.0\"?><filename>/a.wav</filename>", ""},
        {"<filename>/a.wav</filename>", ""},
        {"<?xml version=\"1.0\"?><r><filename>/a.wav</filename>", ""},
        {"/kits/kick.wav", ""},
        {"<?xm", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xmlDropPath(c.text), c.expected) << c.text;
}

TEST(DroppedPaths, EntitiesOfADoctypeAreNeverExpanded) {
    const std::string text =
        "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY p SYSTEM \"file:///etc/passwd\">]>"
        "<r><filename>/kits/&p;.wav</filename></r>";
    const std::string path = xmlDropPath(text);
    EXPECT_EQ(path.find("root:"), std::string::npos);
}

// Regular files (in any case of extension) are samples, folders and links to them become the
// strip's folder, ".vstpreset" goes to the preset loader; pipes and devices are left alone
// at once, without blocking on an open.
TEST(DroppedPaths, AStripDropIsDecidedByWhatThePathNames) {
    test::TempDir dir;
    std::ofstream(dir.file("kick.wav")) << "RIFF";
    std::ofstream(dir.file("Drum.VSTPRESET")) << "VST3";
    std::ofstream(dir.file("kit.vstpreset")) << "VST3";
    ::mkdir(dir.file("Breaks").c_str(), 0755);
    ASSERT_EQ(::mkfifo(dir.file("pipe.wav").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(dir.file("Breaks").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("gone.wav").c_str(), dir.file("dangling.wav").c_str()), 0);

    struct Case {
        std::string path;
        StripDrop expected;
    };
    const Case cases[] = {
        {dir.file("kick.wav"), StripDrop::importSample},
        {dir.file("Drum.VSTPRESET"), StripDrop::importSample},  // case counts
        {dir.file("kit.vstpreset"), StripDrop::loadPreset},
        {dir.file("Breaks"), StripDrop::selectFolder},
        {dir.file("link"), StripDrop::selectFolder},
        {dir.file("missing.wav"), StripDrop::importSample},  // the processor answers for it
        {dir.file("dangling.wav"), StripDrop::importSample},
        {dir.file("pipe.wav"), StripDrop::none},
        {"/dev/null", StripDrop::none},
        {"", StripDrop::none},
    };
    // A pipe opened for reading would block until a writer came; none comes, so a test that
    // returns at all shows that nothing was opened.
    for (const Case& c : cases)
        EXPECT_EQ(classifyStripDrop(c.path), c.expected) << c.path;
}

}  // namespace
}  // namespace skinthunder
