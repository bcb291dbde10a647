// The parameter table as data: which ids exist, what each one is called, where it sits in the
// host's list, and its default, flags, units and steps. The expected values are written out
// here by id, independently of the table's own block constants.

#include "engine/SkinthunderSynth.h"
#include "plugin/core/ParameterTable.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using skinthunder::ParameterEntry;
using skinthunder::ParameterTable;

const ParameterTable& table() {
    return ParameterTable::get();
}

// 1184 ids (0 to 1183) less the 27 holes listed below leaves 1157 entries, which is the size
// hostOrder() must have.
TEST(ParameterTableTest, EveryIdButTheTwentySevenHolesHasExactlyOneParameter) {
    const auto& entries = table().hostOrder();
    ASSERT_EQ(entries.size(), 1157u);

    // Inserting into a set fails on a repeat, so any id that appears twice in the host order is
    // reported by id.
    std::set<int> ids;
    for (const ParameterEntry& entry : entries)
        EXPECT_TRUE(ids.insert(entry.id).second) << "id " << entry.id << " appears twice";

    // The 27 holes are four singles (183, 186, 187, 189), the run 995 to 1010 (16 ids) and the run
    // 1171 to 1177 (7 ids): 4 + 16 + 7 = 27.
    const std::set<int> holes = {183,  186,  187,  189,  995,  996,  997,  998,  999,  1000, 1001, 1002, 1003, 1004,
                                 1005, 1006, 1007, 1008, 1009, 1010, 1171, 1172, 1173, 1174, 1175, 1176, 1177};
    // Guards the literal list itself, so a typo that repeats an id fails here instead of quietly
    // shrinking the set.
    ASSERT_EQ(holes.size(), 27u);
    // Walks the whole range 0..1183 and checks, id by id, that isParameterHole, find and
    // hostIndexOf all agree with the list of holes.
    for (int id = 0; id < 1184; ++id) {
        const bool hole = holes.count(id) != 0;
        EXPECT_EQ(ParameterTable::isParameterHole(id), hole) << id;
        EXPECT_EQ(table().find(id) == nullptr, hole) << id;
        if (!hole) {
            ASSERT_NE(table().find(id), nullptr);
            EXPECT_EQ(table().find(id)->id, id);
            // hostIndexOf maps an id to its position in hostOrder(). Reading the entry back at
            // that index must give the same id, which keeps the index and the list in step.
            EXPECT_EQ(entries[static_cast<size_t>(table().hostIndexOf(id))].id, id);
        }
    }
    // Both neighbours of the range find nothing: -1 lies below id 0, and 1184 is one past the last
    // id, 1183.
    EXPECT_EQ(table().find(-1), nullptr);
    EXPECT_EQ(table().find(1184), nullptr);
    // A hole has no host position, and hostIndexOf reports that as -1 rather than as an index.
    EXPECT_EQ(table().hostIndexOf(183), -1);
}

// One row of hand-written expectations for a single id, compared field by field with the table's
// entry for that id.
struct Expected {
    int id;
    const char* title;
    // Compared with EXPECT_DOUBLE_EQ, so a value written as 1.0 / 3.0 matches the table's value
    // within a few ulps.
    double defaultValue;
    int flags;
    const char* units;
};

// At least one id of every block (first and last strip where they differ), and every single id.
const Expected kExpected[] = {
    {0, "Volume 1", 1.0, 1, "dB"},
    {15, "Volume 16", 1.0, 1, "dB"},
    {16, "Pitch 1", 0.5, 1, ""},
    {47, "Pan 16", 0.5, 1, ""},
    {63, "Attack 16", 0.0, 1, ""},
    {79, "Release 16", 0.0, 1, ""},
    {80, "Mute 1", 0.0, 1, ""},
    {111, "Solo 16", 0.0, 1, ""},
    {112, "Out index 1", 0.0, 1, ""},
    {127, "Out index 16", 0.0, 1, ""},
    {128, "samplezoom1", 1.0, 18, ""},
    {159, "samplepos16", 0.0, 18, ""},
    {160, "Resmp mode 1", 1.0, 1, ""},
    {175, "Resmp mode 16", 1.0, 1, ""},
    {176, "Volume", 1.0, 1, "dB"},
    {177, "Tune", 0.5, 1, ""},
    {178, "SelectPad", 0.0, 16, ""},
    {179, "PitchBend", 0.0, 1, ""},
    {180, "TransposeMidoOut", 0.0, 1, ""},
    {181, "AntiAlias", 1.0, 1, ""},
    {182, "VeloSens", 0.0, 1, ""},
    {184, "TuneRange", 1.0, 1, ""},
    {185, "PadVelocity", 1.0, 1, ""},
    {188, "Knob Speed", 1.0, 1, "%"},
    {190, "TabSettings", 0.0, 1, ""},
    {191, "RANDOM!", 0.0, 1, ""},
    {192, "playmode-1", 0.0, 1, ""},
    {207, "playmode-16", 0.0, 1, ""},
    {208, "wav display", 1.0 / 3.0, 1, ""},
    {209, "loop-1", 0.0, 1, ""},
    {223, "loop-15", 0.0, 1, ""},
    {224, "loop-16", 1.0, 1, ""},
    {225, "loopstart-1", 0.0, 1, ""},
    {256, "loopend-16", 1.0, 1, ""},
    {257, "start-1", 0.0, 1, ""},
    {288, "end-16", 1.0, 1, ""},
    {289, "stripmode-1", 0.0, 1, ""},
    {304, "stripmode-16", 1.0, 1, ""},
    {305, "stretchmode-1", 0.0, 1, ""},
    {321, "barlen-1", 0.0, 1, ""},
    {336, "barlen-16", 0.0, 1, ""},
    {337, "noteseqedit", 0.0, 1, ""},
    {338, "fx1Id-1", 0.0, 16, ""},
    {354, "fx2Id-1", 0.0, 16, ""},
    {385, "fx3Id-16", 0.0, 16, ""},
    {386, "fx1bypass-1", 0.0, 1, ""},
    {402, "fx2bypass-1", 0.0, 1, ""},
    {433, "fx3bypass-16", 0.0, 1, ""},
    {434, "leftTab", 0.0, 16, ""},
    {435, "TabStrip-1", 0.0, 16, ""},
    {451, "TabFX-1", 0.0, 16, ""},
    {466, "TabFX-16", 0.0, 16, ""},
    {467, "rev3dry-1", 1.0, 1, ""},
    {498, "rev3wet-16", 0.5, 1, ""},
    {499, "rev3size-1", 0.66, 1, ""},
    {515, "rev3locut-1", 0.85, 1, ""},
    {531, "rev3hicut-1", 0.15, 1, ""},
    {547, "rev1dry-1", 0.5, 1, ""},
    {563, "rev1wet-1", 0.2, 1, ""},
    {579, "rev1size-1", 0.5, 1, ""},
    {595, "rev1filter-1", 0.5, 1, ""},
    {611, "fuzzdrive-1", 0.5, 1, ""},
    {627, "fuzzgain-1", 0.8, 1, ""},
    {643, "clipdrive-1", 0.5, 1, ""},
    {659, "cliptune-1", 0.5, 1, ""},
    {675, "fuzzeqldrive-1", 0.6, 1, ""},
    {691, "fuzzeqlmdrive-1", 0.6, 1, ""},
    {707, "fuzzeqhmdrive-1", 0.4, 1, ""},
    {723, "fuzzeqhdrive-1", 0.6, 1, ""},
    {739, "chorusmix-1", 0.7, 1, ""},
    {755, "chorusdelay-1", 0.4, 1, ""},
    {771, "chorusrate-1", 0.3, 1, ""},
    {787, "chorusdepth-1", 0.12, 1, ""},
    {803, "chorusspread-1", 0.0, 1, ""},
    {819, "filtertype-1", 0.0, 1, ""},
    {835, "filtercutoff-1", 1.0, 1, ""},
    {851, "filterres-1", 0.0, 1, ""},
    {867, "filterenv-1", 0.0, 1, ""},
    {883, "overdrivegain-1", 0.0, 1, ""},
    {899, "overdriveDW-1", 0.5, 1, ""},
    {915, "flangermix-1", 0.47, 1, ""},
    {931, "flangerdelay-1", 0.1, 1, ""},
    {947, "flangerrate-1", 0.2, 1, ""},
    {963, "flangerdepth-1", 0.9, 1, ""},
    {979, "flangerfeedback-1", 0.75, 1, ""},
    {994, "flangerfeedback-16", 0.75, 1, ""},
    {1011, "delaymix-1", 0.5, 1, ""},
    {1027, "delayvol-1", 0.75, 1, ""},
    {1043, "delaytime-1", 0.5, 1, ""},
    {1059, "delayfdbk-1", 0.25, 1, ""},
    {1075, "delaytune-1", 0.5, 1, ""},
    {1091, "delayping-1", 0.0, 1, ""},
    {1107, "delaysync-1", 1.0, 1, ""},
    {1123, "phaserrate-1", 0.5, 1, ""},
    {1139, "phaserfeedback-1", 0.7, 1, ""},
    {1155, "phaserdepth-1", 0.95, 1, ""},
    {1170, "phaserdepth-16", 0.95, 1, ""},
    {1178, "SetFolderOnImport", 0.0, 1, ""},
    {1179, "AutoSetStripName", 0.0, 1, ""},
    {1180, "previewsmpvol", 1.0, 1, ""},
    {1181, "previewsmpout", 0.0, 1, ""},
    {1182, "autoplaypreview", 0.0, 1, ""},
    {1183, "middleC", 1.0, 1, ""},
};

// Each row is looked up by id. SCOPED_TRACE tags every failure with that id, and ASSERT_NE ends
// the whole test at the first missing id, before any null entry is read.
TEST(ParameterTableTest, TitlesDefaultsFlagsAndUnitsAreThoseOfTheParameterList) {
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.id);
        const ParameterEntry* entry = table().find(e.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->title, e.title);
        EXPECT_DOUBLE_EQ(entry->defaultValue, e.defaultValue);
        EXPECT_EQ(entry->flags, e.flags);
        EXPECT_EQ(entry->units, e.units);
    }
}

// Sweeps every entry rather than samples. Ids 0..15 and 176 carry dB, 188 carries %, and every
// other entry has empty units.
TEST(ParameterTableTest, OnlyTheVolumesHaveDecibelsOnlyKnobSpeedPercentAndOnlyAntiAliasSteps) {
    for (const ParameterEntry& entry : table().hostOrder()) {
        SCOPED_TRACE(entry.id);
        const bool decibels = entry.id < 16 || entry.id == 176;
        // The nested conditional picks dB for the volumes, then % for id 188, and otherwise an
        // empty string.
        EXPECT_EQ(entry.units, decibels ? "dB" : entry.id == 188 ? "%" : "");
        // AntiAlias (181) is the only entry with a step count and the only one isList() reports.
        // This matches its two-entry OFF/ON list.
        EXPECT_EQ(entry.stepCount, entry.id == 181 ? 1 : 0);
        EXPECT_EQ(entry.isList(), entry.id == 181);
        // Only three flag values occur. Which id gets which is pinned down in
        // HiddenParametersAreExactlyTheEditorOnlyBlocks.
        EXPECT_TRUE(entry.flags == 1 || entry.flags == 16 || entry.flags == 18) << entry.flags;
        // Defaults are normalised, so every one must lie in the closed range 0..1.
        EXPECT_GE(entry.defaultValue, 0.0);
        EXPECT_LE(entry.defaultValue, 1.0);
    }
}

// A parameter starts where a new engine starts, so a host that reads the controller's values
// (and hands them back on a restore) reads what the engine plays. The published defaults stay
// the table's: they differ for SYNTHVERB's dry and wet and OVERDRIVE's gain, and by rounding for
// the effect values the engine keeps in single precision.
TEST(ParameterTableTest, EveryParameterStartsWhereANewEngineStarts) {
    // The data home is set up before the engine and outlives it, because locals are destroyed in
    // reverse order of construction.
    skinthunder::test::ScopedDataHome home;
    skinthunder::SkinthunderSynth engine;
    // This is an exact EXPECT_EQ with no tolerance: each initialValue must be the very double the
    // engine reports for that id.
    for (const ParameterEntry& entry : table().hostOrder())
        EXPECT_EQ(entry.initialValue, engine.parameter(entry.id)) << entry.id;
    struct Case {
        int id;
        double start;
        double published;
    };
    // 547 + 3 is rev1dry-4 and 563 + 15 is rev1wet-16, counting in blocks of 16; 883 is
    // overdrivegain-1. 0.6f is a float literal widened to double, so the expected start is the
    // float nearest 0.6, not 0.6 itself. AntiAlias and Volume 1 are included as entries whose
    // start and published value agree.
    const Case cases[] = {{547 + 3, 1.0, 0.5}, {563 + 15, 0.6f, 0.2}, {883, 0.5, 0.0}, {181, 1.0, 1.0}, {0, 1.0, 1.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(table().find(c.id)->initialValue, c.start) << c.id;
        EXPECT_EQ(table().find(c.id)->defaultValue, c.published) << c.id;
    }
}

// Flag 18 goes to samplezoom and samplepos of all 16 strips (128..159). Flag 16 goes to SelectPad
// (178), the three effect-slot id blocks (338..385), and leftTab through TabFX-16 (434..466).
// Every other entry has 1.
TEST(ParameterTableTest, HiddenParametersAreExactlyTheEditorOnlyBlocks) {
    for (const ParameterEntry& entry : table().hostOrder()) {
        SCOPED_TRACE(entry.id);
        const bool hiddenReadOnly = entry.id >= 128 && entry.id < 160;
        const bool hidden =
            entry.id == 178 || (entry.id >= 338 && entry.id < 386) || (entry.id >= 434 && entry.id < 467);
        // Read as bit sets, 18 = 16 + 2: the read-only strip blocks carry the hidden bit plus bit
        // 2.
        EXPECT_EQ(entry.flags, hiddenReadOnly ? 18 : hidden ? 16 : 1);
    }
}

// The list names run in value order, OFF then ON. Both the published default and the start value
// are 1.0, the ON end.
TEST(ParameterTableTest, AntiAliasIsAnOffOnListThatReportsOnAndStartsOn) {
    const ParameterEntry* antiAlias = table().find(181);
    ASSERT_NE(antiAlias, nullptr);
    EXPECT_EQ(antiAlias->listEntries, (std::vector<std::string>{"OFF", "ON"}));
    EXPECT_EQ(antiAlias->stepCount, 1);
    EXPECT_EQ(antiAlias->defaultValue, 1.0);
    EXPECT_EQ(antiAlias->initialValue, 1.0);
}

// The key keeps the title's %d format, and strip is zero-based, with -1 for a global parameter.
// The title substitutes strip + 1, so id 1048 (delaytime-1 at 1043, plus 5) is strip 5 and titled
// delaytime-6.
TEST(ParameterTableTest, KeysAreTheTitleFormatsAndStripsNumberFromOne) {
    struct Case {
        int id;
        const char* key;
        int strip;
    };
    const Case cases[] = {
        {0, "Volume %d", 0},       {15, "Volume %d", 15},      {130, "samplezoom%d", 2},
        {1048, "delaytime-%d", 5}, {899, "overdriveDW-%d", 0}, {176, "Volume", -1},
        {191, "RANDOM!", -1},      {1183, "middleC", -1},      {466, "TabFX-%d", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ParameterEntry* entry = table().find(c.id);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->key, c.key);
        EXPECT_EQ(entry->strip, c.strip);
    }
    EXPECT_EQ(table().find(1048)->title, "delaytime-6");
}

// Host order differs from id order. It runs as 16 × 11 mixer entries (0..175), 14 globals
// (176..189), 16 × 9 sample settings (190..333), noteseqedit (334), 16 × 8 slots and tabs
// (335..462), 16 × 43 effect values (463..1150), and six trailing globals (1151..1156).
TEST(ParameterTableTest, HostOrderFollowsTheCreationSequence) {
    const auto& entries = table().hostOrder();
    // at() throws on an index past the end, so a list that is too short fails the test instead of
    // being read past its end.
    auto titleAt = [&](size_t index) { return entries.at(index).title; };

    // Strip by strip, the eleven mixer parameters.
    const char* strip1[] = {"Volume 1", "Pitch 1",     "Pan 1",        "Attack 1",    "Release 1", "Mute 1",
                            "Solo 1",   "Out index 1", "Resmp mode 1", "samplezoom1", "samplepos1"};
    // Eleven per strip, so strip 2 starts at index 11, and strip 16 ends with samplepos16 at 175.
    for (size_t i = 0; i < 11; ++i)
        EXPECT_EQ(titleAt(i), strip1[i]) << i;
    EXPECT_EQ(titleAt(11), "Volume 2");
    EXPECT_EQ(titleAt(175), "samplepos16");

    // The global parameters, "leftTab" before "wav display".
    const int singles[] = {176, 177, 178, 179, 180, 181, 182, 184, 185, 188, 190, 191, 434, 208};
    // The 14 globals fill 176..189 in this order. The holes 183, 186, 187 and 189 do not appear.
    for (size_t i = 0; i < 14; ++i)
        EXPECT_EQ(entries[176 + i].id, singles[i]) << i;

    // The sample settings, strip by strip.
    const int strip1Samples[] = {289, 305, 192, 209, 225, 241, 257, 273, 321};
    // Nine per strip from index 190, so stripmode-2 lands at 190 + 9 = 199.
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(entries[190 + i].id, strip1Samples[i]) << i;
    EXPECT_EQ(titleAt(199), "stripmode-2");

    EXPECT_EQ(entries[334].id, 337);

    // Slots and tabs, strip by strip.
    const int strip1Slots[] = {338, 354, 370, 386, 402, 418, 435, 451};
    // Eight per strip starting at 335: three slot ids, three bypasses and two tabs.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(entries[335 + i].id, strip1Slots[i]) << i;

    // The 43 effect parameters per strip; "fuzzgain" comes before "fuzzdrive".
    EXPECT_EQ(titleAt(463), "rev3dry-1");
    // Counting from rev3dry-1 at 463, five rev3 and four rev1 values come first, so fuzzgain sits
    // at 472. filtertype is at 463 + 22, and phaserdepth-1, the 43rd, is at 505.
    EXPECT_EQ(titleAt(472), "fuzzgain-1");
    EXPECT_EQ(titleAt(473), "fuzzdrive-1");
    EXPECT_EQ(titleAt(485), "filtertype-1");
    EXPECT_EQ(titleAt(505), "phaserdepth-1");
    EXPECT_EQ(titleAt(506), "rev3dry-2");
    // 16 strips of 43 make 688 entries, so the last one is at 463 + 687 = 1150.
    EXPECT_EQ(titleAt(1150), "phaserdepth-16");

    // The trailing ids 1178..1183 fill 1151..1156, ending the 1157 entries.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(entries[1151 + i].id, static_cast<int>(1178 + i)) << i;
    EXPECT_EQ(entries.back().title, "middleC");
}

}  // namespace
