/*
 * Stands in for the editor that controls talk to through ControlsToEditor: every query a control
 * makes is answered from a public field the test may overwrite, and every notification is recorded
 * so the test can assert on content and order. Listener callbacks go to the owned
 * RecordingListener, while plug-in calls go through `plug`, which points at the owned
 * RecordingPlugin until a test sets it to null. Out-of-range strips, notes and tags get fixed
 * answers (white, an empty name, -1, no registration) instead of indexing the arrays.
 */
#pragma once

// An editor double for the controls' tests: it answers what controls ask of the editor from
// fields the test sets, and records what controls tell it (listener calls with the control's
// tag and value at that moment, registered controls, colour editor results, resize corners).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/ControlsToEditor.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/IControlListener.h"
#include "tests/controls/support/RecordingPlugin.h"

namespace skinthunder::test {

class RecordingListener : public VSTGUI::IControlListener {
public:
    enum class Kind { ValueChanged, BeginEdit, EndEdit };
    // Each entry captures the control's value at the moment of the callback, so a test can tell
    // the value at begin, during and at end apart even after the control has moved on.
    struct Entry {
        Kind kind;
        int32_t tag;
        float value;
    };
    std::vector<Entry> log;

    void valueChanged(VSTGUI::CControl* c) override { log.push_back({Kind::ValueChanged, c->getTag(), c->getValue()}); }
    void controlBeginEdit(VSTGUI::CControl* c) override { log.push_back({Kind::BeginEdit, c->getTag(), c->getValue()}); }
    void controlEndEdit(VSTGUI::CControl* c) override { log.push_back({Kind::EndEdit, c->getTag(), c->getValue()}); }

    // Each comparison adds 0 or 1; a log of Begin, ValueChanged, ValueChanged, End gives
    // count(Kind::ValueChanged) == 2.
    int count(Kind kind) const {
        int n = 0;
        for (const Entry& e : log)
            n += e.kind == kind;
        return n;
    }
    void clear() { log.clear(); }
};

class FakeEditor : public ControlsToEditor {
public:
    // One record per setStripColor or setLeftColor call, in call order; left-panel calls are
    // always stored with send false.
    struct ColourCall {
        VSTGUI::CColor colour;
        int32_t strip;  // -1: the left panel
        bool send;
    };

    // Notes from 36 upward map to strips 0, 1, 2, …, so note 36 is strip 0 and note 37 is strip 1;
    // every other note maps to -1. Strip 0 is named "S1".
    FakeEditor() : block(std::make_unique<SampleDisplayBlock>()) {
        noteTable.fill(-1);
        for (int32_t n = 0; n < kStripCount; ++n)
            noteTable[static_cast<size_t>(36 + n)] = n;
        for (int32_t s = 0; s < kStripCount; ++s)
            names[static_cast<size_t>(s)] = "S" + std::to_string(s + 1);
    }

    // null: "no plug-in" (controls read 0 and send nothing).
    RecordingPlugin* plug = &recordingPlugin;
    RecordingPlugin recordingPlugin;
    RecordingListener listener;
    VSTGUI::CFrame* editorFrame = nullptr;
    // Value-initialised to null, so a tag that no control registered reads as null.
    std::array<VSTGUI::CControl*, kParameterIdCount> registry{};
    std::unique_ptr<SampleDisplayBlock> block;
    std::array<int32_t, kNoteCount> noteTable{};
    std::array<VSTGUI::CColor, kStripCount> colours{};
    std::array<std::string, kStripCount> names{};
    // Returned as-is by settingsFolder(); a test may point it elsewhere.
    std::string folder = "/tmp/skinthunder-settings";
    std::vector<ColourCall> colourCalls;
    std::vector<int32_t> closedColorEditors;
    std::vector<VSTGUI::CPoint> resizeCorners;

    EditorToPlugin* plugin() override { return plug; }
    VSTGUI::IControlListener* controlListener() override { return &listener; }
    VSTGUI::CFrame* frame() override { return editorFrame; }
    void registerControl(VSTGUI::CControl* control) override {
        // A null control or a tag outside [0, kParameterIdCount) is ignored; a second control with
        // the same tag replaces the first.
        const int32_t tag = control ? control->getTag() : -1;
        if (tag >= 0 && tag < kParameterIdCount)
            registry[static_cast<size_t>(tag)] = control;
    }
    SampleDisplayBlock& sampleDisplayBlock() override { return *block; }
    // -1 means the note plays no strip, both for unmapped and for out-of-range notes.
    int32_t noteTableEntry(int32_t note) const override {
        return note >= 0 && note < kNoteCount ? noteTable[static_cast<size_t>(note)] : -1;
    }
    VSTGUI::CColor stripColor(int32_t strip) const override {
        return strip >= 0 && strip < kStripCount ? colours[static_cast<size_t>(strip)] : VSTGUI::kWhiteCColor;
    }
    std::string stripName(int32_t strip) const override {
        return strip >= 0 && strip < kStripCount ? names[static_cast<size_t>(strip)] : std::string();
    }
    void setStripColor(const VSTGUI::CColor& colour, int32_t strip, bool send) override {
        colourCalls.push_back({colour, strip, send});
    }
    void setLeftColor(const VSTGUI::CColor& colour) override { colourCalls.push_back({colour, -1, false}); }
    void closeColorEditor(int32_t index) override { closedColorEditors.push_back(index); }
    void constrainResize(const VSTGUI::CPoint& corner) override { resizeCorners.push_back(corner); }
    std::string settingsFolder() const override { return folder; }
};

}  // namespace skinthunder::test
