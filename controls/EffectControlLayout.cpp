/*
 * Builds lookup tables from the effect catalogue once, on first use, and hands them out as
 * constant references: each type's control list, each option block's menu texts and the
 * catalogue's order of types. The list helpers copy one field from each control of a type.
 */
#include "controls/EffectControlLayout.h"

#include <array>
#include <map>

namespace skinthunder {
namespace {

using Controls = std::vector<EffectControl>;

const std::array<Controls, kEffectTypeCount>& layouts() {
    // Each catalogue row fills the page of its own type. A type without a row keeps an empty list,
    // and a later row of the same type replaces an earlier one.
    static const std::array<Controls, kEffectTypeCount> table = [] {
        std::array<Controls, kEffectTypeCount> pages;
        for (const EffectDescription& row : kEffectCatalogue)
            pages[static_cast<size_t>(row.type)].assign(row.controls.begin(), row.controls.end());
        return pages;
    }();
    return table;
}

}  // namespace

const std::vector<EffectControl>& EffectControlLayout::controls(int32_t type) {
    static const Controls none;
    // A type outside 0..kEffectTypeCount-1, such as -1, gets the shared empty list instead of an
    // out-of-range index.
    return type >= 0 && type < kEffectTypeCount ? layouts()[static_cast<size_t>(type)] : none;
}

const std::vector<std::string>& EffectControlLayout::optionTexts(int32_t baseId) {
    static const std::map<int32_t, std::vector<std::string>> menus = [] {
        std::map<int32_t, std::vector<std::string>> texts;
        for (const EffectDescription& row : kEffectCatalogue)
            for (const EffectControl& control : row.controls)
                if (!control.options.empty())
                    texts[control.baseId].assign(control.options.begin(), control.options.end());
        return texts;
    }();
    static const std::vector<std::string> none;
    const auto found = menus.find(baseId);
    return found == menus.end() ? none : found->second;
}

const std::vector<EffectType>& EffectControlLayout::pageOrder() {
    static const std::vector<EffectType> order = [] {
        std::vector<EffectType> types;
        for (const EffectDescription& row : kEffectCatalogue)
            types.push_back(row.type);
        return types;
    }();
    return order;
}

std::vector<int32_t> EffectControlLayout::baseIds(int32_t type) {
    std::vector<int32_t> out;
    for (const EffectControl& c : controls(type))
        out.push_back(c.baseId);
    return out;
}

std::vector<std::string> EffectControlLayout::captions(int32_t type) {
    std::vector<std::string> out;
    for (const EffectControl& c : controls(type))
        out.push_back(c.caption);
    return out;
}

std::vector<ControlKind> EffectControlLayout::kinds(int32_t type) {
    std::vector<ControlKind> out;
    for (const EffectControl& c : controls(type))
        out.push_back(c.kind);
    return out;
}

}  // namespace skinthunder
