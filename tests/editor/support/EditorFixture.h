#pragma once

// A fixture for the editor's tests: the editor over a recording plug-in double, owned by the
// VST3 view as in the deliverable (the view's host plug frame answers its resize requests), its
// window opened offscreen (window pixels are frame coordinates at zoom 1) on a manual run loop, and a
// settings folder of its own (XDG_DATA_HOME points at a temporary folder).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "editor/SkinthunderEditor.h"
#include "plugin/vst3/EditorPlugView.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "tests/editor/support/RecordingLink.h"
#include "tests/support/TempDir.h"

namespace skinthunder::test {

class EditorFixture : public ::testing::Test {
protected:
    VSTGUI::ManualRunLoop runLoop;
    ScopedDataHome home;
    RecordingLink* link = nullptr;
    Steinberg::IPtr<EditorPlugView> view;  // owns the editor
    SkinthunderEditor* editor = nullptr;

    void SetUp() override { VSTGUI::RunLoop::setCurrent(&runLoop); }
    void TearDown() override {
        if (editor)
            editor->close();
        editor = nullptr;
        view = nullptr;
        VSTGUI::RunLoop::setCurrent(nullptr);
    }

    // Writes Skinthunder.conf into the settings folder (before the editor is made).
    void writeSettings(const std::string& text) {
        std::ofstream(makeFolder(home.settingsFolder()) + "/Skinthunder.conf") << text;
    }
    std::string settingsText() const {
        std::ifstream in(home.settingsFolder() + "/Skinthunder.conf");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    SkinthunderEditor& create() {
        auto recording = std::make_unique<RecordingLink>();
        link = recording.get();
        Steinberg::ViewRect rect(0, 0, 932, 576);
        editor = nullptr;
        view = Steinberg::owned(new EditorPlugView(nullptr, std::move(recording), &rect));
        editor = dynamic_cast<SkinthunderEditor*>(&view->window());
        return *editor;
    }

    SkinthunderEditor& createAndOpen() {
        create();
        EXPECT_TRUE(editor->open(nullptr, VSTGUI::PlatformType::kOffscreen));
        return *editor;
    }

    VSTGUI::CFrame* frame() const { return editor->getFrame(); }
    VSTGUI::OffscreenPlatformFrame& window() const { return *editor->getFrame()->getOffscreen(); }

private:
    static std::string makeFolder(const std::string& folder);
};

}  // namespace skinthunder::test
