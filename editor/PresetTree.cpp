/*
 * Scans the preset folder into a PresetFolder tree and flattens that tree into the list the preset
 * arrows step through. fillFolder recurses with a single FolderWalk shared by the whole scan, so
 * its entry bound counts across every level and folders already entered are recognised. presetList
 * emits each folder's sub-folders before its own files, the same order the menu uses.
 */
#include "editor/PresetTree.h"

#include "editor/FolderListing.h"

namespace skinthunder {

namespace {

constexpr const char* kPresetExtension = ".vstpreset";

// A case-sensitive suffix test. A name of exactly ".vstpreset" also passes, and a shorter name is
// refused before compare runs.
bool isPresetName(const std::string& name) {
    const std::string extension = kPresetExtension;
    return name.size() >= extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

void fillFolder(PresetFolder& folder, FolderWalk& walk, bool isRoot) {
    std::vector<FolderEntry> entries;
    // When enter fails, the folder stays empty and leave is not called, so enter and leave stay
    // paired.
    if (!walk.enter(folder.path, entries))
        return;
    for (FolderEntry& entry : entries) {
        if (entry.status.kind == os::FileKind::directory) {
            // "Default" is skipped only at the root. walk.entered skips a folder reached a second
            // way, which ends link loops.
            if ((isRoot && entry.name == "Default") || walk.entered(entry.status))
                continue;
            PresetFolder sub;
            sub.name = entry.name;
            sub.path = entry.path;
            fillFolder(sub, walk, false);
            // empty() is checked after the sub-folder's own recursion, so folders with no preset
            // at any depth are dropped.
            if (!sub.empty())
                folder.folders.push_back(std::move(sub));
        } else if (entry.status.kind == os::FileKind::regular && isPresetName(entry.name)) {
            folder.presets.push_back(std::move(entry.path));
        }
    }
    walk.leave();
}

void appendPresets(const PresetFolder& folder, std::vector<std::string>& out) {
    for (const PresetFolder& sub : folder.folders)
        appendPresets(sub, out);
    out.insert(out.end(), folder.presets.begin(), folder.presets.end());
}

}  // namespace

std::string presetRootFolder(const std::string& settingsFolder) {
    return settingsFolder + "/Presets";
}

std::string defaultPresetPath(const std::string& settingsFolder) {
    return settingsFolder + "/Presets/Default/userpreset.vstpreset";
}

PresetFolder scanPresetTree(const std::string& root) {
    PresetFolder tree;
    tree.path = root;
    std::string trimmed = root;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    // Trailing slashes are trimmed, so "/a/Presets/" is named "Presets". A root of "/" keeps its
    // slash and gets an empty name, and a root without a slash is its own name.
    tree.name = trimmed.substr(trimmed.find_last_of('/') + 1);
    // An empty root gives an empty tree without touching the file system.
    if (root.empty())
        return tree;
    FolderWalk walk(kMaxPresetTreeEntries);
    fillFolder(tree, walk, true);
    return tree;
}

std::vector<std::string> presetList(const PresetFolder& tree) {
    std::vector<std::string> out;
    appendPresets(tree, out);
    return out;
}

int32_t nextPresetIndex(int32_t index, std::size_t count) {
    if (count == 0)
        return -1;
    // Widening to int64 keeps INT32_MAX + 1 from overflowing. With index 4 and count 5, next is 5,
    // which wraps to 0; index -1 steps to 0.
    const int64_t next = static_cast<int64_t>(index) + 1;
    return next < 0 || next >= static_cast<int64_t>(count) ? 0 : static_cast<int32_t>(next);
}

int32_t previousPresetIndex(int32_t index, std::size_t count) {
    if (count == 0)
        return -1;
    const int64_t previous = static_cast<int64_t>(index) - 1;
    // Index 0 gives -1, which wraps to count - 1. An index at or past count also goes to the last
    // entry: index 9 with count 3 gives 8, so the result is 2.
    return previous < 0 || previous >= static_cast<int64_t>(count) ? static_cast<int32_t>(count - 1)
                                                                   : static_cast<int32_t>(previous);
}

}  // namespace skinthunder
