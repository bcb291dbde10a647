/*
 * Produces one gallery PNG: the constructor makes the sheet's own ManualRunLoop current and opens
 * an offscreen CFrame of the given size in panel grey, pages add views and captions to that frame,
 * and the destructor paints everything, writes folder/name.png, prints wrote or FAILED, closes the
 * frame and sets the current run loop to null. A second sheet alive at the same time would replace
 * the current loop, and whichever is destroyed first clears it under the other. StillEditor
 * answers every editor query with a fixed value and offers no plug-in, listener or frame.
 */
#pragma once

// One PNG of the controls gallery: an offscreen frame of the editor's panel grey on its own
// run loop, small captions, and the file written when the sheet goes.

#include <cstdio>
#include <memory>
#include <string>

#include "controls/ControlsToEditor.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/CTextLabel.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"

namespace skinthunder::gallery {

// An editor with no plug-in behind it: controls that need one draw as usual and send nothing.
class StillEditor : public ControlsToEditor {
public:
    EditorToPlugin* plugin() override { return nullptr; }
    VSTGUI::IControlListener* controlListener() override { return nullptr; }
    VSTGUI::CFrame* frame() override { return nullptr; }
    void registerControl(VSTGUI::CControl*) override {}
    // The block is created together with the editor and owned by it, so this reference stays valid
    // for as long as the editor lives.
    SampleDisplayBlock& sampleDisplayBlock() override { return *block_; }
    // Notes 36 to 51 map to entries 0 to 15 and all others to -1; note 40 gives 4, note 52 gives
    // -1.
    int32_t noteTableEntry(int32_t note) const override { return note >= 36 && note < 52 ? note - 36 : -1; }
    VSTGUI::CColor stripColor(int32_t) const override { return VSTGUI::CColor(28, 172, 245, 255); }
    // Strip indices are shown counting from 1, so strip 2 is named "STRIP 3".
    std::string stripName(int32_t strip) const override { return "STRIP " + std::to_string(strip + 1); }
    void setStripColor(const VSTGUI::CColor&, int32_t, bool) override {}
    void setLeftColor(const VSTGUI::CColor&) override {}
    void closeColorEditor(int32_t) override {}
    void constrainResize(const VSTGUI::CPoint&) override {}
    std::string settingsFolder() const override { return settingsFolder_; }

    void setSettingsFolder(const std::string& folder) { settingsFolder_ = folder; }

private:
    std::unique_ptr<SampleDisplayBlock> block_ = std::make_unique<SampleDisplayBlock>();
    std::string settingsFolder_;
};

class GallerySheet {
public:
    GallerySheet(const std::string& folder, const std::string& name, VSTGUI::CCoord width, VSTGUI::CCoord height)
        : path_(folder + "/" + name + ".png") {
        VSTGUI::RunLoop::setCurrent(&runLoop_);
        frame = new VSTGUI::CFrame(VSTGUI::CRect(0, 0, width, height));
        frame->setBackgroundColor(VSTGUI::CColor(33, 33, 33, 255));
        frame->open();
    }
    // Paints all views before writing, and closes the frame before clearing the run loop.
    ~GallerySheet() {
        window().paintAll();
        const bool ok = frame->writePNG(path_);
        std::printf("  %s %s\n", ok ? "wrote" : "FAILED", path_.c_str());
        frame->close();
        VSTGUI::RunLoop::setCurrent(nullptr);
    }
    GallerySheet(const GallerySheet&) = delete;
    GallerySheet& operator=(const GallerySheet&) = delete;

    VSTGUI::OffscreenPlatformFrame& window() { return *frame->getOffscreen(); }

    // Returns the same pointer with its own type, so a page can add and set up a view in one
    // expression such as sheet.add(new Knob(...))->setValue(v).
    template <class T>
    T* add(T* view) {
        frame->addView(view);
        return view;
    }
    // A caption in small grey text, left-aligned.
    void caption(const VSTGUI::CRect& rect, const std::string& text) {
        auto* label = new VSTGUI::CTextLabel(rect, text);
        label->setTransparency(true);
        label->setFont(VSTGUI::kNormalFontSmaller);
        label->setFontColor(VSTGUI::CColor(172, 172, 172, 255));
        label->setHoriAlign(VSTGUI::kLeftText);
        frame->addView(label);
    }

    VSTGUI::CFrame* frame;

private:
    VSTGUI::ManualRunLoop runLoop_;
    std::string path_;
};

}  // namespace skinthunder::gallery
