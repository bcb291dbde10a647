#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One node of the sample browser's tree: a folder or a sample file. A parent owns its
// children; the browser owns the root. Every item's depth is its parent's depth + 1
// (the root's is -1), and addChild and insertChild keep that for the whole subtree they
// attach.
namespace skinthunder {

class TreeItem {
public:
    TreeItem(std::string itemName, bool isFolder) : name(std::move(itemName)), folder(isFolder) {}

    TreeItem(const TreeItem&) = delete;
    TreeItem& operator=(const TreeItem&) = delete;

    std::string name;  // shown text: a folder's last path component, a file's stem
    std::string path;  // full path of the folder or file; empty for the root
    bool folder = false;
    bool expanded = false;  // the folder's children are listed
    bool visible = true;    // false while the parent is closed
    bool scanning = false;  // a scan of this folder is running
    int32_t depth = 0;

    const std::vector<std::unique_ptr<TreeItem>>& children() const { return items; }
    std::size_t childCount() const { return items.size(); }
    TreeItem* parent() const { return owner; }

    // Appends the child (or inserts it before position `index`, clamped to the end).
    // The child's subtree is renumbered below this item, and the child is visible exactly
    // when this folder is open. False, and the child is dropped, when this is no folder.
    bool addChild(std::unique_ptr<TreeItem> child);
    bool insertChild(std::size_t index, std::unique_ptr<TreeItem> child);

    // Detaches a direct child and hands it back; null when it is none of this item's.
    std::unique_ptr<TreeItem> removeChild(const TreeItem* child);
    // Detaches every child and hands them back in order.
    std::vector<std::unique_ptr<TreeItem>> takeChildren();
    void clearChildren() { items.clear(); }

    // Sets every descendant's depth from this item's.
    void renumberDepths();

    // Whether this item is `other` or lies inside it.
    bool isWithin(const TreeItem& other) const;

private:
    std::vector<std::unique_ptr<TreeItem>> items;
    TreeItem* owner = nullptr;
};

// Appends the listed rows below and including `item`: a visible item is listed, and an
// expanded folder's children follow it in order. Callers clear `rows` first and start
// at the root.
void collectVisibleItems(TreeItem& item, std::vector<TreeItem*>& rows);

// Opens a folder: its children become visible; a folder with children becomes expanded
// (one without never does). Nothing for a file.
void expandTreeItem(TreeItem& item);
// Closes a folder: its children are hidden and it is no longer expanded.
void collapseTreeItem(TreeItem& item);

// Depth first over the folders below `start` (not `start` itself), children in order,
// files skipped: the first folder whose name (path) equals the text exactly, or null.
TreeItem* findFolderByName(TreeItem& start, const std::string& name);
TreeItem* findFolderByPath(TreeItem& start, const std::string& path);

// The names of the expanded folders, post-order: each folder's expanded sub-folders
// before the folder itself, so a list taken at the root ends with the root's name.
void collectExpandedFolderNames(const TreeItem& item, std::vector<std::string>& names);

}  // namespace skinthunder
