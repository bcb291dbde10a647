#pragma once

#include <cstdint>
#include <functional>

#include "controls/ControlsToEditor.h"
#include "controls/EditorAction.h"
#include "editor/EditorFonts.h"
#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CColor.h"
#include "platform/vstgui/CViewContainer.h"

namespace VSTGUI {
class IControlListener;
}

// What the builders of the editor's window work with: the editor (as the controls see it), the
// editor as the listener of the controls that report to it, the main container, the fonts and
// bitmaps of the window, the editor's functions that buttons call, and the plug-in's values.
// Each builder lays out one part of the window as the layout tables give it; coordinates are
// the window's base coordinates (932 x 576), which the frame's zoom scales.
namespace skinthunder {

// The editor's functions that buttons of the window call on a click.
struct WindowActions {
    EditorAction showSettingsView;
    EditorAction hideSettingsView;
    EditorAction previousPreset;
    EditorAction nextPreset;
    EditorAction choosePresetFile;
    EditorAction savePresetAs;
    EditorAction requestUndoRandom;
    EditorAction requestRedoRandom;
    EditorAction saveAsDefaultPreset;
    EditorAction allStripsToTrigger;
    EditorAction allStripsToGate;
    EditorAction resetToFactorySettings;
    EditorAction resetUiColor;
    EditorAction openManual;
};

// The window's colours that several parts share.
namespace colours {
inline constexpr VSTGUI::CColor kAccent{28, 172, 245, 255};
inline constexpr VSTGUI::CColor kGrey{127, 127, 127, 255};
inline constexpr VSTGUI::CColor kLabelGrey{175, 175, 175, 255};
inline constexpr VSTGUI::CColor kStripMenuFrame{0, 174, 239, 255};
inline constexpr VSTGUI::CColor kStripMenuBack{0, 174, 239, 96};
// The selected mixer strip's lane: a light veil over the window's background, so that the
// wells and windows the background draws for every strip (knobs, scope, menu, pad) show in it
// too. Over the lane's grey it gives about (51, 51, 51) when the window is built and (56, 56,
// 56) once the strip page is refreshed, or under a drag.
inline constexpr VSTGUI::CColor kSelectedStrip{255, 255, 255, 25};
inline constexpr VSTGUI::CColor kHighlightedStrip{255, 255, 255, 30};
}  // namespace colours

struct WindowBuild {
    ControlsToEditor& editor;
    VSTGUI::IControlListener* listener;
    // The window's main container, which the parts add their views to.
    VSTGUI::CViewContainer& main;
    const EditorFonts& fonts;
    const WindowActions& actions;
    // The bitmaps of the preset bar's and the strip page's icon buttons.
    VSTGUI::CBitmap* loadIcon;
    VSTGUI::CBitmap* saveIcon;
    // The strip selected when the window is built: round(value of "SelectPad" x 15).
    int32_t selectedStrip;
    // Fills the SAMPLES page with the sample browser.
    std::function<void(VSTGUI::CViewContainer& page)> buildSampleBrowser;

    // The plug-in's normalised value of a parameter (0 without a plug-in).
    double readParam(int32_t id) const;
};

// A bitmap that loads nothing: buttons given it draw their own vector look.
VSTGUI::SharedPointer<VSTGUI::CBitmap> noBitmap(const char* name = "nobitmap");

}  // namespace skinthunder
