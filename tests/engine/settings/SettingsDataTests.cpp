/*
 * Checks the in-memory settings model, where a data object keeps named sections in the order they
 * were first made and each section keeps key/value entries the same way. get() on either level
 * creates the item when it is missing, while has() and find() only look, so a read through get()
 * leaves the key behind. Names are trimmed before lookup but compared case for case. References
 * that get() returns stay valid while more sections and keys are added, so a caller may hold a
 * section or a value across later insertions.
 */
#include "engine/settings/SettingsData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skinthunder {
namespace {

TEST(SettingsData, GetCreatesHasDoesNot) {
    SettingsData data;
    EXPECT_FALSE(data.has("Plugin"));
    EXPECT_EQ(data.find("Plugin"), nullptr);
    EXPECT_TRUE(data.empty());

    EXPECT_EQ(data.get("Plugin").get("samplepath0"), "");  // reading creates section and key
    EXPECT_TRUE(data.has("Plugin"));
    EXPECT_TRUE(data.get("Plugin").has("samplepath0"));
    EXPECT_FALSE(data.get("Plugin").has("samplepath1"));
    EXPECT_EQ(data.get("Plugin").size(), 1u);
}

TEST(SettingsData, NamesAreTrimmedAndCaseSensitive) {
    SettingsData data;
    data.get(" Plugin\t").get("  random ") = "yes";
    EXPECT_TRUE(data.has("Plugin"));
    EXPECT_FALSE(data.has("plugin"));
    EXPECT_EQ(data.get("Plugin").get("random"), "yes");
    EXPECT_FALSE(data.get("Plugin").has("Random"));
    data.get("plugin").get("random") = "other";
    // The lower-case name made a second section rather than matching the first, so two exist, in
    // creation order.
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data.sections()[0].name, "Plugin");
    EXPECT_EQ(data.sections()[1].name, "plugin");
    EXPECT_EQ(data.sections()[0].section.entries()[0].key, "random");
}

TEST(SettingsData, KeepsInsertionOrderAndStableReferences) {
    SettingsData data;
    SettingsSection& plugin = data.get("Plugin");
    std::string& first = plugin.get("samplepath0");
    // Adding 999 more sections and keys would relocate elements in storage that moves on growth,
    // leaving plugin and first dangling; the checks below show they still point at live data.
    for (int i = 1; i < 1000; ++i) {
        data.get("Section" + std::to_string(i));
        plugin.get("samplepath" + std::to_string(i)) = std::to_string(i);
    }
    first = "still valid";  // references survive any number of later insertions
    EXPECT_EQ(data.get("Plugin").get("samplepath0"), "still valid");
    EXPECT_EQ(&data.get("Plugin"), &plugin);

    std::vector<std::string> keys;
    for (const SettingsEntry& entry : plugin.entries())
        keys.push_back(entry.key);
    ASSERT_EQ(keys.size(), 1000u);
    EXPECT_EQ(keys[0], "samplepath0");
    EXPECT_EQ(keys[999], "samplepath999");
    // Index 0 is Plugin, so the first section added in the loop comes straight after it.
    EXPECT_EQ(data.sections()[1].name, "Section1");

    data.clear();
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(data.has("Plugin"));
}

}  // namespace
}  // namespace skinthunder
