/*
 * Keeps owner links, depths and visibility right as items move between folders, and walks the tree
 * to list rows, open and close folders, search and gather open folders. insertChild sets a child's
 * owner and depth, renumbers its subtree and gives it the folder's open state; removeChild and
 * takeChildren only clear the owner, leaving depth and visibility for the next insertChild to
 * reset. The free functions work on the public flags and children alone.
 */
#include "editor/TreeItem.h"

#include <algorithm>

namespace skinthunder {

bool TreeItem::addChild(std::unique_ptr<TreeItem> child) {
    return insertChild(items.size(), std::move(child));
}

bool TreeItem::insertChild(std::size_t index, std::unique_ptr<TreeItem> child) {
    // A file takes no children; the refused child is destroyed as its owning pointer goes out of
    // scope.
    if (!folder || !child)
        return false;
    child->owner = this;
    child->depth = depth + 1;
    child->renumberDepths();
    // Visible exactly while this folder is open, also for a child moved here from a closed one.
    child->visible = expanded;
    // Index 10 into three children appends at the end.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(index, items.size())), std::move(child));
    return true;
}

std::unique_ptr<TreeItem> TreeItem::removeChild(const TreeItem* child) {
    // Compares with direct children only, so a grandchild gives null.
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.get() == child; });
    if (found == items.end())
        return nullptr;
    std::unique_ptr<TreeItem> taken = std::move(*found);
    items.erase(found);
    taken->owner = nullptr;
    return taken;
}

std::vector<std::unique_ptr<TreeItem>> TreeItem::takeChildren() {
    std::vector<std::unique_ptr<TreeItem>> taken = std::move(items);
    // Puts the moved-from vector into a known empty state.
    items.clear();
    for (auto& child : taken)
        child->owner = nullptr;
    return taken;
}

void TreeItem::renumberDepths() {
    for (auto& child : items) {
        child->depth = depth + 1;
        child->renumberDepths();
    }
}

bool TreeItem::isWithin(const TreeItem& other) const {
    // Walks the owner chain starting at this item itself.
    for (const TreeItem* item = this; item; item = item->owner)
        if (item == &other)
            return true;
    return false;
}

void collectVisibleItems(TreeItem& item, std::vector<TreeItem*>& rows) {
    if (!item.visible)
        return;
    rows.push_back(&item);
    // Files and closed folders end the walk; a hidden item already ended it above, along with
    // everything below it.
    if (!item.folder || !item.expanded)
        return;
    for (const auto& child : item.children())
        collectVisibleItems(*child, rows);
}

void expandTreeItem(TreeItem& item) {
    if (!item.folder)
        return;
    for (const auto& child : item.children())
        child->visible = true;
    // An empty folder stays collapsed, so collapse and expand icons follow whether there is
    // anything to list.
    if (item.childCount() > 0)
        item.expanded = true;
}

void collapseTreeItem(TreeItem& item) {
    if (!item.folder)
        return;
    for (const auto& child : item.children())
        child->visible = false;
    item.expanded = false;
}

namespace {

template <typename Matches>
TreeItem* findFolder(TreeItem& start, const Matches& matches) {
    // Pre-order: a matching folder wins over any of its sub-folders.
    for (const auto& child : start.children()) {
        if (!child->folder)
            continue;
        if (matches(*child))
            return child.get();
        if (TreeItem* found = findFolder(*child, matches))
            return found;
    }
    return nullptr;
}

}  // namespace

TreeItem* findFolderByName(TreeItem& start, const std::string& name) {
    return findFolder(start, [&](const TreeItem& item) { return item.name == name; });
}

TreeItem* findFolderByPath(TreeItem& start, const std::string& path) {
    return findFolder(start, [&](const TreeItem& item) { return item.path == path; });
}

void collectExpandedFolderNames(const TreeItem& item, std::vector<std::string>& names) {
    for (const auto& child : item.children())
        if (child->folder)
            collectExpandedFolderNames(*child, names);
    // Added after its sub-folders, and only when it is an open folder.
    if (item.folder && item.expanded)
        names.push_back(item.name);
}

}  // namespace skinthunder
