// The brackets of the editor's parameter edits, seen from the plug-in.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ParameterEdits.h"
#include "tests/editor/support/RecordingLink.h"

namespace skinthunder::test {
namespace {

using Lines = std::vector<std::string>;

// An edit made with no open gesture is wrapped in its own begin, perform and end, so the plug-in
// sees one complete edit and nothing stays open.
TEST(ParameterEdits, AValueWithoutAGestureIsACompleteEdit) {
    RecordingLink link;
    ParameterEdits edits(&link);
    EXPECT_TRUE(edits.edit(112, 0.5));
    EXPECT_EQ(link.edits(), (Lines{"begin 112", "perform 112 0.500000", "end 112"}));
    EXPECT_FALSE(edits.isOpen(112));
}

TEST(ParameterEdits, ValuesInsideAGestureArePerformedInItsBracket) {
    RecordingLink link;
    ParameterEdits edits(&link);
    edits.begin(3);
    EXPECT_TRUE(edits.edit(3, 0.25));
    EXPECT_TRUE(edits.edit(3, 0.5));
    // Id 4 has no open bracket, so it gets its own begin and end, nested inside the bracket of id
    // 3.
    EXPECT_TRUE(edits.edit(4, 1.0)) << "another parameter is not inside the gesture";
    edits.end(3);
    EXPECT_EQ(link.edits(), (Lines{"begin 3", "perform 3 0.250000", "perform 3 0.500000", "begin 4",
                                   "perform 4 1.000000", "end 4", "end 3"}));
}

TEST(ParameterEdits, OnlyTheOutermostBeginAndEndReachThePlugin) {
    RecordingLink link;
    ParameterEdits edits(&link);
    // Begins are counted per id: two begins need two ends, and only the first begin and the last
    // end reach the link.
    edits.begin(112);
    edits.begin(112);
    edits.end(112);
    EXPECT_TRUE(edits.isOpen(112));
    edits.end(112);
    edits.end(112);  // no bracket open: ignored
    EXPECT_EQ(link.edits(), (Lines{"begin 112", "end 112"}));
}

TEST(ParameterEdits, IdsOutsideTheParametersAndRefusedValuesAreNotEdits) {
    RecordingLink link;
    ParameterEdits edits(&link);
    // None of these ids is a parameter, so begin, edit and end all record nothing.
    for (int32_t id : {-1, 1184, 16384, 65547}) {
        edits.begin(id);
        EXPECT_FALSE(edits.edit(id, 1.0)) << id;
        edits.end(id);
    }
    EXPECT_TRUE(link.edits().empty());
    EXPECT_FALSE(edits.edit(183, 1.0)) << "183 has no parameter: the plug-in refuses it";

    // Made with no link, the edits object turns every edit down.
    ParameterEdits withoutPlugin;
    EXPECT_FALSE(withoutPlugin.edit(0, 1.0));
}

TEST(ParameterEdits, EndAllClosesEveryOpenEdit) {
    RecordingLink link;
    ParameterEdits edits(&link);
    edits.begin(0);
    edits.begin(0);
    edits.begin(1183);
    // After the calls are cleared, only what endAll sends is left: one end for each open id,
    // however deep its count.
    link.calls.clear();
    edits.endAll();
    EXPECT_EQ(link.edits(), (Lines{"end 0", "end 1183"}));
    EXPECT_FALSE(edits.isOpen(0));
    // endAll reset the counts, so this end has no open bracket and sends nothing.
    edits.end(0);
    EXPECT_EQ(link.edits().size(), 2u);
}

}  // namespace
}  // namespace skinthunder::test
