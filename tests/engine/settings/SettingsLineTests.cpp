#include "engine/settings/SettingsLine.h"

#include <gtest/gtest.h>

#include <string>

namespace skinthunder {
namespace {

TEST(ParseSettingsLine, ClassifiesAndSplitsLines) {
    struct Case {
        std::string line;
        SettingsLineKind kind;
        std::string key, value;
    };
    using K = SettingsLineKind;
    const Case cases[] = {
        {"", K::None, "", ""},
        {" \t\f\v ", K::None, "", ""},
        {"; comment = with equals", K::Comment, "", ""},
        {"   ;indented comment", K::Comment, "", ""},
        {"[Plugin]", K::Section, "Plugin", ""},
        {"  [ Plugin UI ]  ", K::Section, "Plugin UI", ""},
        {"[Plugin] ; remark [x]", K::Section, "Plugin", ""},   // text after ";" is ignored
        {"[a]b]", K::Section, "a]b", ""},                       // up to the last "]"
        {"[]", K::Section, "", ""},
        {"[broken", K::Other, "", ""},                          // neither "]" nor "="
        {"[broken;x=1", K::Other, "", ""},                      // cut at ";" before looking for "="
        {"[odd=1", K::KeyValue, "[odd", "1"},                   // no "]": read as a key line
        {"samplepath0=C:\\x", K::KeyValue, "samplepath0", "C:\\x"},
        {"  israndom3 = 1  ", K::KeyValue, "israndom3", "1"},
        {"key=", K::KeyValue, "key", ""},
        {"=value", K::KeyValue, "", "value"},
        {"path=/music/a;b ; c", K::KeyValue, "path", "/music/a;b ; c"},  // ";" belongs to the value
        {"a=b=c", K::KeyValue, "a", "b=c"},
        {"a\\=b=c", K::KeyValue, "a=b", "c"},                   // "\=" is part of the key
        {"a\\=b\\==c\\=d", K::KeyValue, "a=b=", "c\\=d"},       // the value is not unescaped
        {"only\\=escaped", K::Other, "", ""},
        {"no equals here", K::Other, "", ""},
    };
    for (const Case& c : cases) {
        std::string key = "stale", value = "stale";
        EXPECT_EQ(parseSettingsLine(c.line, key, value), c.kind) << c.line;
        EXPECT_EQ(key, c.key) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
}

TEST(TrimSettingsText, RemovesTheSixBlankCharactersOnly) {
    EXPECT_EQ(trimSettingsText(" \t\n\r\f\va b\t\v\f\r\n "), "a b");
    EXPECT_EQ(trimSettingsText("\xA0x\xA0"), "\xA0x\xA0");  // no other byte counts as blank
    EXPECT_EQ(trimSettingsText("   "), "");
}

}  // namespace
}  // namespace skinthunder
