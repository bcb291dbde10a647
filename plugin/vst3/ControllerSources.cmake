# The edit controller's VST3 sources: the controller, the editor's link to it and the
# parameter listener. Included by plugin/CMakeLists.txt, which builds them into the plug-in.
# The format-neutral pieces they use (parameter table, value cache, the editor side of the
# reports) are in skinthunder_plugin_core.
#   SKINTHUNDER_CONTROLLER_SOURCES  absolute paths of the .cpp files
#   SKINTHUNDER_CONTROLLER_HEADERS  absolute paths of the public headers
set(SKINTHUNDER_CONTROLLER_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ControllerEditorLink.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterListener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkinthunderController.cpp)
set(SKINTHUNDER_CONTROLLER_HEADERS
    ${CMAKE_CURRENT_LIST_DIR}/ControllerEditorLink.h
    ${CMAKE_CURRENT_LIST_DIR}/EditorToPlugin.h
    ${CMAKE_CURRENT_LIST_DIR}/HiddenValues.h
    ${CMAKE_CURRENT_LIST_DIR}/ParameterListener.h
    ${CMAKE_CURRENT_LIST_DIR}/PluginToEditor.h
    ${CMAKE_CURRENT_LIST_DIR}/SkinthunderController.h)
