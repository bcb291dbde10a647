/*
 * Gives the window's builders the plug-in's parameter values through the editor's link, and makes
 * bitmaps that load nothing.
 */
#include "editor/WindowBuild.h"

#include "plugin/core/EditorToPlugin.h"

namespace skinthunder {

double WindowBuild::readParam(int32_t id) const {
    EditorToPlugin* link = editor.plugin();
    return link ? link->readParamNormalized(id) : 0.0;
}

VSTGUI::SharedPointer<VSTGUI::CBitmap> noBitmap(const char* name) {
    return VSTGUI::SharedPointer<VSTGUI::CBitmap>(new VSTGUI::CBitmap(name), true);
}

}  // namespace skinthunder
