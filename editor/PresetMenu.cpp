/*
 * Builds the preset menu from a scanned preset tree and moves its single check mark.
 * fillPresetMenu adds each folder's sub-menu before the folder's own presets, and mark walks the
 * finished menu in that same order, recursing into a sub-menu where it meets it. So when one path
 * appears in two entries, the first one in that walk order is checked.
 */
#include "editor/PresetMenu.h"

#include "platform/os/StringFunctions.h"
#include "platform/vstgui/COptionMenu.h"

using namespace VSTGUI;

namespace skinthunder {

namespace {

// Unchecks every entry of the tree; checks the first entry of `path` unless `found` is set.
void mark(COptionMenu& menu, const std::string& path, bool& found) {
    // Every entry is unchecked, including those after a match, so no check mark from an earlier
    // call survives.
    for (int32_t i = 0; i < menu.getNbEntries(); ++i) {
        CMenuItem* item = menu.getEntry(i);
        item->setChecked(false);
        // A sub-menu's own item is never compared with the path; only its entries are.
        if (COptionMenu* sub = item->getSubmenu()) {
            mark(*sub, path, found);
            continue;
        }
        auto* preset = dynamic_cast<PresetMenuItem*>(item);
        if (!found && preset && preset->getPath() == path) {
            item->setChecked(true);
            menu.setCurrent(i);
            found = true;
        }
    }
}

}  // namespace

PresetMenuItem::PresetMenuItem(const std::string& path) : MyMenuItem(os::fileStem(path)), path_(path) {}

void fillPresetMenu(COptionMenu& menu, const PresetFolder& tree) {
    for (const PresetFolder& folder : tree.folders) {
        SharedPointer<COptionMenu> sub(
            new COptionMenu(CRect(0, 0, 0, 0), nullptr, -1, nullptr, nullptr, kPresetSubmenuStyle), true);
        fillPresetMenu(*sub.get(), folder);
        // A folder whose sub-menu ends up with no entries gets no entry in its parent menu.
        if (sub->getNbEntries() > 0)
            menu.addEntry(sub.get(), folder.name);
    }
    for (const std::string& path : tree.presets)
        menu.addEntry(new PresetMenuItem(path));
}

bool markCurrentPreset(COptionMenu& menu, const std::string& path) {
    bool found = false;
    mark(menu, path, found);
    // Redraws the menu so the changed marks show.
    menu.invalid();
    return found;
}

}  // namespace skinthunder
