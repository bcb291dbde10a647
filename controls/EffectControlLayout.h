#pragma once

// Which controls each effect type's page of the effect slot view has, in order: the
// parameter block (the control's tag is base id + strip), the caption under it and the kind
// of control, as the effect catalogue (engine/effects/EffectCatalogue.h) describes them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/EffectType.h"
#include "engine/effects/EffectCatalogue.h"

namespace skinthunder {

struct EffectControlLayout {
    // The controls of a type's page (none for "NO FX" and for values outside the types).
    static const std::vector<EffectControl>& controls(int32_t type);
    // The entries of an option menu's parameter block, in order (empty for other blocks).
    static const std::vector<std::string>& optionTexts(int32_t baseId);
    // The order in which a slot's pages are built: NO FX, then the effects.
    static const std::vector<EffectType>& pageOrder();

    // A page's base ids, captions and kinds as separate lists.
    static std::vector<int32_t> baseIds(int32_t type);
    static std::vector<std::string> captions(int32_t type);
    static std::vector<ControlKind> kinds(int32_t type);
};

}  // namespace skinthunder
