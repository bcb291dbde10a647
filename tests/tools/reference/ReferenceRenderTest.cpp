// Every reference scenario rendered through this build's plug-in stays within -100 dB of
// the figures stored from an earlier build.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/reference/ReferenceFigures.h"
#include "tools/reference/ReferenceScenarios.h"

namespace skinthunder::reference {
namespace {

// The stored figures file is read once, on first use, and each scenario is keyed by its name; a
// file that cannot be opened or parsed leaves the map empty instead of failing here, and
// HoldsEveryScenario then reports it.
const std::map<std::string, ScenarioFigures>& storedFigures() {
    static const std::map<std::string, ScenarioFigures> byName = [] {
        std::map<std::string, ScenarioFigures> figures;
        std::ifstream in(SKINTHUNDER_REFERENCE_FIGURES);
        std::vector<ScenarioFigures> all;
        std::string error;
        if (in && readFigures(in, all, error))
            for (ScenarioFigures& scenario : all)
                figures[scenario.name] = std::move(scenario);
        return figures;
    }();
    return byName;
}

// The parameter is an index into referenceScenarios().
class ReferenceRender : public ::testing::TestWithParam<size_t> {};

TEST_P(ReferenceRender, StaysWithinTheStoredFigures) {
    const Scenario& scenario = referenceScenarios()[GetParam()];
    const auto stored = storedFigures().find(scenario.name);
    ASSERT_NE(stored, storedFigures().end()) << "no stored figures for " << scenario.name;

    RenderedBuses buses;
    std::string error;
    ASSERT_TRUE(renderScenario(SKINTHUNDER_PLUGIN_BUNDLE, scenario, buses, error)) << error;
    const Comparison comparison = compareFigures(stored->second, computeFigures(scenario.name, buses));
    // Each failure is reported on its own, so the log names every mismatching figure, not just the
    // overall result.
    for (const std::string& failure : comparison.failures)
        ADD_FAILURE() << scenario.name << ": " << failure;
    EXPECT_TRUE(comparison.passed);
    // worst_dB goes into the test report even when the test passes, showing how close each
    // scenario comes to the limit.
    RecordProperty("worst_dB", std::to_string(comparison.worstDb));
}

// Scenario names become test names with '-' turned into '_', because googletest parameter names
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Scenarios, ReferenceRender, ::testing::Range<size_t>(0, referenceScenarios().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = referenceScenarios()[info.param].name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

TEST(ReferenceFiguresFile, HoldsEveryScenario) {
    ASSERT_FALSE(storedFigures().empty()) << "cannot read " << SKINTHUNDER_REFERENCE_FIGURES;
    // Each parameterised test looks up only its own scenario, so a stored file holding extra or
    // missing scenarios shows up only in this count.
    EXPECT_EQ(storedFigures().size(), referenceScenarios().size());
}

}  // namespace
}  // namespace skinthunder::reference
