// Renders the reference scenarios through a Skinthunder.vst3 bundle in the headless host
// and writes their reference figures, or checks a bundle's renders against stored ones.
//
//   skinthunder-reference write <figures.txt> [--bundle <Skinthunder.vst3>] [--only <scenario>]
//   skinthunder-reference check <figures.txt> [--bundle <Skinthunder.vst3>] [--only <scenario>]
//   skinthunder-reference list
//
// The bundle defaults to the one of this build. `check` prints each scenario's largest
// difference from the reference in dB and fails when any block differs by more than
// -100 dB of the reference block.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/reference/ReferenceFigures.h"
#include "tools/reference/ReferenceScenarios.h"

using namespace skinthunder::reference;

namespace {

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s write|check <figures.txt> [--bundle <Skinthunder.vst3>] [--only <scenario>]\n"
                 "       %s list\n",
                 program, program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) {
        for (const Scenario& scenario : referenceScenarios())
            std::printf("%s\n", scenario.name.c_str());
        return 0;
    }
    if (argc < 3)
        return usage(argv[0]);
    const std::string mode = argv[1];
    const std::string figuresPath = argv[2];
    std::string bundle = SKINTHUNDER_REFERENCE_BUNDLE;
    std::string only;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--bundle") == 0)
            bundle = argv[i + 1];
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
        else
            return usage(argv[0]);
    }
    if (mode != "write" && mode != "check")
        return usage(argv[0]);

    std::vector<ScenarioFigures> stored;
    if (mode == "check") {
        std::ifstream in(figuresPath);
        std::string error;
        if (!in || !readFigures(in, stored, error)) {
            std::fprintf(stderr, "%s: %s\n", figuresPath.c_str(), in ? error.c_str() : "cannot be read");
            return 1;
        }
    }

    std::vector<ScenarioFigures> rendered;
    bool passed = true;
    for (const Scenario& scenario : referenceScenarios()) {
        if (!only.empty() && scenario.name != only)
            continue;
        RenderedBuses buses;
        std::string error;
        if (!renderScenario(bundle, scenario, buses, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        rendered.push_back(computeFigures(scenario.name, buses));
        if (mode == "write") {
            std::printf("%-32s rendered\n", scenario.name.c_str());
            continue;
        }
        const ScenarioFigures* reference = nullptr;
        for (const ScenarioFigures& figures : stored)
            if (figures.name == scenario.name)
                reference = &figures;
        if (!reference) {
            std::printf("%-32s no reference figures\n", scenario.name.c_str());
            passed = false;
            continue;
        }
        const Comparison comparison = compareFigures(*reference, rendered.back());
        if (comparison.worstDb < -1e299)
            std::printf("%-32s identical  %s\n", scenario.name.c_str(), comparison.passed ? "ok" : "FAILED");
        else
            std::printf("%-32s %7.1f dB  %s\n", scenario.name.c_str(), comparison.worstDb,
                        comparison.passed ? "ok" : "FAILED");
        for (const std::string& failure : comparison.failures)
            std::printf("    %s\n", failure.c_str());
        passed = passed && comparison.passed;
    }

    if (mode == "write") {
        std::ofstream out(figuresPath);
        writeFigures(out, rendered);
        if (!out) {
            std::fprintf(stderr, "%s: cannot be written\n", figuresPath.c_str());
            return 1;
        }
    }
    return passed ? 0 : 1;
}
