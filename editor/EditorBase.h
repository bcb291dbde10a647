#pragma once

// The base the editor view is built on, chosen by the plug-in format the editor is compiled for.
// The VST3 and AAX deliverables use the VST3 editor view base (host attach and remove, the
// 100 ms kit timer, host resize requests); the native VST2 deliverable compiles the same editor
// sources with SKINTHUNDER_EDITOR_VST2 on its VST2 editor base, which the host's idle calls
// drive. What differs between the two lives in one file per format (SkinthunderEditorVst3.cpp
// for VST3, SkinthunderEditorVst2.cpp for VST2): the host's size calls, the resize request and
// the tick.

#if defined(SKINTHUNDER_EDITOR_VST2)
#include "platform/vst2/AEffGUIEditor.h"
// The VST2 base has no calling-convention mark on its operations.
#ifndef PLUGIN_API
#define PLUGIN_API
#endif
namespace skinthunder {
using EditorViewBase = VSTGUI::AEffGUIEditor;
}
#else
#include "platform/vst3/VSTGUIEditor.h"
namespace skinthunder {
using EditorViewBase = Steinberg::Vst::VSTGUIEditor;
}
#endif
