/*
 * Sets up and drives a sample-browser test fixture built on EditorFixture. SetUp makes a Samples
 * folder inside the settings folder. openOnSamplesPage creates the editor with the left tab on
 * that page and opens it offscreen. The other helpers read the tree model's rows and turn row
 * indices into window points for clicks. Tests must open the page before calling tree() or the row
 * helpers, because tree() dereferences the panel's tree.
 */
#include "tests/editor/support/SampleBrowserFixture.h"

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace skinthunder::test {

void SampleBrowserFixture::SetUp() {
    EditorFixture::SetUp();
    samples = home.settingsFolder() + "/Samples";
    makeFolder(samples);
}

void SampleBrowserFixture::makeFolder(const std::string& path) {
    std::filesystem::create_directories(path);
}

void SampleBrowserFixture::makeFile(const std::string& path, long size) {
    // ftruncate grows the empty file to the requested size without writing any bytes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

void SampleBrowserFixture::openOnSamplesPage() {
    create();
    link->values[param::kLeftTab] = 1.0;
    ASSERT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
    ASSERT_NE(editor->sampleBrowserPanel().tree(), nullptr);
}

void SampleBrowserFixture::finishScan() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The deadline bounds the wait, so a scan that never ends fails the assertion below instead of
    // hanging the test.
    while (tree().model().busy() && std::chrono::steady_clock::now() < deadline) {
        tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(tree().model().busy());
}

std::vector<std::string> SampleBrowserFixture::rowNames() const {
    std::vector<std::string> names;
    for (const TreeItem* item : tree().model().rows())
        names.push_back(item->name);
    return names;
}

int64_t SampleBrowserFixture::rowOf(const std::string& name) const {
    const auto& rows = tree().model().rows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->name == name)
            return static_cast<int64_t>(i);
    // ADD_FAILURE marks the test failed but lets it continue, with -1 as the result.
    ADD_FAILURE() << "no row " << name;
    return -1;
}

VSTGUI::CPoint SampleBrowserFixture::rowPoint(int64_t row, double x) const {
    VSTGUI::CRect view = tree().getViewSize();
    tree().localToFrame(view);
    // Row 2, for example, lands at view.top + 2 * kRowHeight + 8.
    return VSTGUI::CPoint(view.left + x, view.top + TreeView::kRowHeight * static_cast<double>(row) + 8);
}

void SampleBrowserFixture::click(const VSTGUI::CPoint& where, int32_t buttons) {
    window().mouseDown(where, buttons);
    // The release drops kDoubleClick, so a double click is a flagged press followed by a plain
    // release.
    window().mouseUp(where, buttons & ~VSTGUI::kDoubleClick);
}

}  // namespace skinthunder::test
