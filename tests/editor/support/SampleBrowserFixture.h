#pragma once

// The editor of EditorFixture opened on its SAMPLES page, with a Samples folder in its settings
// folder and helpers to reach the sample browser's rows as a user does: by window points.

#include <chrono>
#include <string>
#include <thread>

#include "editor/TreeView.h"
#include "engine/ParameterIds.h"
#include "plugin/core/ParameterTable.h"
#include "platform/vstgui/CVSTGUITimer.h"
#include "tests/editor/support/EditorFixture.h"

namespace skinthunder::test {

class SampleBrowserFixture : public EditorFixture {
protected:
    std::string samples;  // <settings folder>/Samples

    void SetUp() override;

    // A folder, and a file of `size` bytes (sparse: large sizes cost no disk).
    static void makeFolder(const std::string& path);
    static void makeFile(const std::string& path, long size = 4);

    // Makes the editor with the left tab on SAMPLES and opens it.
    void openOnSamplesPage();
    TreeView& tree() const { return *editor->sampleBrowserPanel().tree(); }
    // The editor's timer tick.
    void tick() { editor->notify(nullptr, VSTGUI::CVSTGUITimer::kMsgTimer); }
    // Ticks like the editor's timer until the running scan has ended.
    void finishScan();

    // The names of the rows, top to bottom ("SAMPLE BROWSER" first).
    std::vector<std::string> rowNames() const;
    int64_t rowOf(const std::string& name) const;
    // The window point of row `row`, `x` right of the view's left edge, half a row down.
    VSTGUI::CPoint rowPoint(int64_t row, double x) const;
    void click(const VSTGUI::CPoint& where, int32_t buttons = VSTGUI::kLButton);
    std::string cacheFile() const { return home.settingsFolder() + "/Caches/sample.cache"; }
};

}  // namespace skinthunder::test
