#pragma once

// What the custom controls ask of the editor that holds them: the plug-in behind it, the
// editor as the listener of the controls it builds, its frame, its control registry, the
// waveform block, its copy of the note table, the strips' colours and names, the colour
// editor's results, the resize grip and the settings folder. The editor implements it; the
// controls' tests use a recording double (tests/controls/support). Controls never reach
// the editor class or the plug-in in any other way.
//
// Main thread only. Pointers handed out are the editor's and stay valid while the control
// lives in the editor's view tree.

#include <cstdint>
#include <string>

#include "engine/DisplayRecords.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CPoint.h"

namespace VSTGUI {
class CControl;
class CFrame;
class IControlListener;
}  // namespace VSTGUI

namespace skinthunder {

class EditorToPlugin;

class ControlsToEditor {
public:
    virtual ~ControlsToEditor() = default;

    // The plug-in behind the editor, or null when there is none: controls then read every
    // parameter as 0 and send nothing.
    virtual EditorToPlugin* plugin() = 0;

    // The editor's own control listener: parameter edits and actions (tags >= 16384) of the
    // controls that report to the editor.
    virtual VSTGUI::IControlListener* controlListener() = 0;

    // The frame of the editor's window; null while the window is closed.
    virtual VSTGUI::CFrame* frame() = 0;

    // Enters a control into the control registry under its tag; tags outside 0..1183 are
    // not entered. The registry keeps plain pointers; the view tree owns the controls.
    virtual void registerControl(VSTGUI::CControl* control) = 0;

    // The waveform block: the waveform display writes its request into it and the
    // processor's answer overwrites it (before a request's send returns).
    virtual SampleDisplayBlock& sampleDisplayBlock() = 0;

    // The editor's copy of the note table: the strip 0..15 a note plays, or -1.
    virtual int32_t noteTableEntry(int32_t note) const = 0;

    // The strips' colours and names as the editor shows them (strip 0..15).
    virtual VSTGUI::CColor stripColor(int32_t strip) const = 0;
    virtual std::string stripName(int32_t strip) const = 0;

    // The colour editor's results: a strip's colour (send: also tell the processor) or the
    // left panel's colour, and the end of the colour editor's modal session (index 0..15 for
    // a strip's editor, -1 for the left panel's), which the editor opened.
    virtual void setStripColor(const VSTGUI::CColor& colour, int32_t strip, bool send) = 0;
    virtual void setLeftColor(const VSTGUI::CColor& colour) = 0;
    virtual void closeColorEditor(int32_t index) = 0;

    // The resize grip: the wanted bottom-right corner of the window, in frame coordinates.
    virtual void constrainResize(const VSTGUI::CPoint& corner) = 0;

    // The settings folder (where the preset tree lives), without a trailing separator.
    virtual std::string settingsFolder() const = 0;
};

}  // namespace skinthunder
