# The edit controller's sources: the controller, its parameter table and the parameter
# listener. Included by plugin/CMakeLists.txt, which builds them into the plug-in.
#   SKINTHUNDER_CONTROLLER_SOURCES  absolute paths of the .cpp files
#   SKINTHUNDER_CONTROLLER_HEADERS  absolute paths of the public headers
set(SKINTHUNDER_CONTROLLER_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ParameterListener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterTable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkinthunderController.cpp)
set(SKINTHUNDER_CONTROLLER_HEADERS
    ${CMAKE_CURRENT_LIST_DIR}/EditorLink.h
    ${CMAKE_CURRENT_LIST_DIR}/HiddenValues.h
    ${CMAKE_CURRENT_LIST_DIR}/ParameterListener.h
    ${CMAKE_CURRENT_LIST_DIR}/ParameterTable.h
    ${CMAKE_CURRENT_LIST_DIR}/SkinthunderController.h)
