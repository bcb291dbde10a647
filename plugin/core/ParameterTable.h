#pragma once

// The plug-in's parameters as data: every parameter's id, key, title, default value, flags,
// units, step count and list entries, in the order the controller creates them (which is the
// order hosts list them). The controller, the editor and the VST2 binding all read it; it is
// the one place where parameter ids meet their titles.
//
// Every parameter is a normalised double 0..1. Per-strip parameters come in blocks of 16
// consecutive ids (id = block base + strip index); their key holds "%d" for the strip number
// 1..16. Ids 0..1183 are in use except the holes listed by `isParameterHole`, the one list of
// them. The table knows no plug-in format.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ParameterIds.h"

namespace skinthunder {

// Parameter flags, the SDK's ParameterInfo flag bits.
namespace paramflags {
constexpr int32_t kAutomatable = 1;  // can be automated
constexpr int32_t kReadOnly = 2;
constexpr int32_t kHidden = 16;
constexpr int32_t kHiddenReadOnly = kHidden | kReadOnly;  // 18
}  // namespace paramflags

// Ids the engine does not read (editor-only values); the others are in engine/ParameterIds.h.
namespace param {
constexpr int kTabSettings = 190;
constexpr int kNoteSeqEdit = 337;
constexpr int kLeftTab = 434;
constexpr int kTabStrip = 435;  // per strip
constexpr int kTabFx = 451;     // per strip
constexpr int kAutoPlayPreview = 1182;
}  // namespace param

struct ParameterEntry {
    int32_t id = -1;
    std::string key;            // the title format: "Volume %d", "delaytime-%d", or a single title
    std::string title;          // the title hosts see ("Volume 1", "delaytime-16", "middleC")
    int32_t strip = -1;         // 0..15 for per-strip parameters, -1 for single ones
    double defaultValue = 0.0;  // the default the parameter reports
    double initialValue = 0.0;  // the value it starts at: the engine's starting value
    int32_t flags = paramflags::kAutomatable;
    std::string units;
    int32_t stepCount = 0;                 // 0 = continuous
    std::vector<std::string> listEntries;  // non-empty: a string-list parameter

    bool isList() const { return !listEntries.empty(); }
};

class ParameterTable {
public:
    static constexpr int kParameterCount = 1157;  // ids that have a parameter
    static constexpr int kHoleCount = param::kCount - kParameterCount;

    // The table, built on first use (main thread) and constant afterwards.
    static const ParameterTable& get();

    // All parameters in creation (host) order.
    const std::vector<ParameterEntry>& hostOrder() const { return entries; }

    // The parameter of an id; null for a hole or an id outside 0..1183.
    const ParameterEntry* find(int id) const;

    // Position of an id in host order; -1 when it has no parameter.
    int hostIndexOf(int id) const;

    // Ids 183, 186, 187, 189, 995..1010 and 1171..1177 have no parameter.
    static bool isParameterHole(int id);

private:
    ParameterTable();

    std::vector<ParameterEntry> entries;
    std::vector<int> indexById;  // param::kCount entries, -1 for holes
};

}  // namespace skinthunder
