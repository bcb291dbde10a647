// The sample browser's tree: depths, visibility, rows, searches and the names of open
// folders.

#include "editor/TreeItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace skinthunder {
namespace {

std::unique_ptr<TreeItem> folderItem(const std::string& name) {
    auto item = std::make_unique<TreeItem>(name, true);
    item->path = "/p/" + name;
    return item;
}

std::unique_ptr<TreeItem> fileItem(const std::string& name) {
    auto item = std::make_unique<TreeItem>(name, false);
    item->path = "/p/" + name + ".wav";
    return item;
}

std::vector<std::string> rowNames(TreeItem& root) {
    std::vector<TreeItem*> rows;
    collectVisibleItems(root, rows);
    std::vector<std::string> names;
    for (const TreeItem* row : rows)
        names.push_back(row->name);
    return names;
}

// root (expanded, depth -1)
//   A/ { a1, B/ { b1 } }
//   C/ {}
//   top
struct SmallTree {
    SmallTree() : root("SAMPLE BROWSER", true) {
        root.depth = -1;
        root.expanded = true;
        auto a = folderItem("A");
        auto b = folderItem("B");
        b->addChild(fileItem("b1"));
        a->addChild(fileItem("a1"));
        a->addChild(std::move(b));
        root.addChild(std::move(a));
        root.addChild(folderItem("C"));
        root.addChild(fileItem("top"));
    }
    TreeItem& child(std::size_t i) { return *root.children()[i]; }
    TreeItem root;
};

TEST(TreeItem, AttachingSetsDepthsParentsAndVisibility) {
    SmallTree tree;
    TreeItem& a = tree.child(0);
    TreeItem& b = *a.children()[1];
    EXPECT_EQ(a.depth, 0);
    EXPECT_EQ(b.depth, 1);
    EXPECT_EQ(b.children()[0]->depth, 2);
    EXPECT_EQ(b.parent(), &a);
    EXPECT_TRUE(a.visible);                  // the root is open
    EXPECT_FALSE(a.children()[0]->visible);  // A is closed
    EXPECT_TRUE(b.children()[0]->isWithin(a));
    EXPECT_FALSE(a.isWithin(b));

    // A file takes no children; the refused child is dropped.
    EXPECT_FALSE(tree.child(2).addChild(fileItem("x")));
    EXPECT_EQ(tree.child(2).childCount(), 0u);

    // Moving a subtree renumbers all of it below its new parent.
    std::unique_ptr<TreeItem> moved = a.removeChild(&b);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->parent(), nullptr);
    EXPECT_EQ(a.removeChild(moved.get()), nullptr);
    TreeItem* deep = moved->children()[0].get();
    tree.child(1).insertChild(0, std::move(moved));
    EXPECT_EQ(tree.child(1).children()[0]->depth, 1);
    EXPECT_EQ(deep->depth, 2);

    // A child hidden under a closed folder shows once it moves into an open one (what a
    // rescan of an open folder hands over), and hides again in a closed one.
    std::unique_ptr<TreeItem> hidden = a.removeChild(a.children()[0].get());
    ASSERT_NE(hidden, nullptr);
    ASSERT_FALSE(hidden->visible);
    TreeItem* shown = hidden.get();
    tree.root.addChild(std::move(hidden));
    EXPECT_TRUE(shown->visible);
    std::unique_ptr<TreeItem> again = tree.root.removeChild(shown);
    a.addChild(std::move(again));
    EXPECT_FALSE(shown->visible);
}

TEST(TreeItem, RowsFollowOpenAndClosedFolders) {
    SmallTree tree;
    EXPECT_EQ(rowNames(tree.root), (std::vector<std::string>{"SAMPLE BROWSER", "A", "C", "top"}));
    expandTreeItem(tree.child(0));
    EXPECT_EQ(rowNames(tree.root), (std::vector<std::string>{"SAMPLE BROWSER", "A", "a1", "B", "C", "top"}));
    expandTreeItem(*tree.child(0).children()[1]);
    EXPECT_EQ(rowNames(tree.root), (std::vector<std::string>{"SAMPLE BROWSER", "A", "a1", "B", "b1", "C", "top"}));
    // Closing A hides its whole subtree; B stays open inside it.
    collapseTreeItem(tree.child(0));
    EXPECT_FALSE(tree.child(0).expanded);
    EXPECT_TRUE(tree.child(0).children()[1]->expanded);
    EXPECT_EQ(rowNames(tree.root), (std::vector<std::string>{"SAMPLE BROWSER", "A", "C", "top"}));
    // A folder without children never becomes expanded; a file is left alone.
    expandTreeItem(tree.child(1));
    EXPECT_FALSE(tree.child(1).expanded);
    expandTreeItem(tree.child(2));
    collapseTreeItem(tree.child(2));
    EXPECT_TRUE(tree.child(2).visible);
}

TEST(TreeItem, SearchesAreDepthFirstOverFolders) {
    TreeItem root("root", true);
    auto first = folderItem("first");
    auto inner = folderItem("dup");
    inner->path = "/inner";
    first->addChild(std::move(inner));
    root.addChild(std::move(first));
    auto second = folderItem("dup");
    second->path = "/second";
    root.addChild(std::move(second));
    root.addChild(fileItem("file"));

    // The subtree of "first" is searched before its next sibling.
    ASSERT_NE(findFolderByName(root, "dup"), nullptr);
    EXPECT_EQ(findFolderByName(root, "dup")->path, "/inner");
    EXPECT_EQ(findFolderByPath(root, "/second")->name, "dup");
    EXPECT_EQ(findFolderByName(root, "file"), nullptr);  // files are skipped
    EXPECT_EQ(findFolderByPath(root, "/p/file.wav"), nullptr);
    EXPECT_EQ(findFolderByName(root, "root"), nullptr);  // the start itself is not a match
    EXPECT_EQ(findFolderByName(root, "DUP"), nullptr);   // exact text
}

TEST(TreeItem, ExpandedNamesArePostOrder) {
    SmallTree tree;
    TreeItem& a = tree.child(0);
    TreeItem& b = *a.children()[1];
    expandTreeItem(a);
    expandTreeItem(b);
    std::vector<std::string> names;
    collectExpandedFolderNames(tree.root, names);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "SAMPLE BROWSER"}));

    // Open sub-folders of a closed folder still count.
    collapseTreeItem(a);
    names.clear();
    collectExpandedFolderNames(tree.root, names);
    EXPECT_EQ(names, (std::vector<std::string>{"B", "SAMPLE BROWSER"}));
}

}  // namespace
}  // namespace skinthunder
