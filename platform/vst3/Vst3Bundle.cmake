# skinthunder_add_vst3_bundle(<target> NAME <Name> SOURCES ... LIBS ... [RESOURCES files...]
#                             [EXPORTS extra symbols...] [BUNDLE_EXTENSION ext])
#
# Builds a plug-in module and lays it out as a Linux VST3 bundle:
#   ${CMAKE_BINARY_DIR}/<Name>.vst3/Contents/<arch>-linux/<Name>.so
#   ${CMAKE_BINARY_DIR}/<Name>.vst3/Contents/Resources/<each resource file>
# BUNDLE_EXTENSION names the bundle folder's extension for modules of other formats in the same
# layout (an AAX module: "aaxplugin"); the default is "vst3".
# The module exports only the VST3 entry points (GetPluginFactory, ModuleEntry, ModuleExit,
# InitDll, ExitDll) and the EXPORTS given (for entries of other plug-in formats), through a
# linker version script; it is compiled with hidden visibility and must resolve every symbol
# at link time. The bundle folder is kept in the target property SKINTHUNDER_VST3_BUNDLE_DIR,
# so that others can reach it with $<TARGET_PROPERTY:<target>,SKINTHUNDER_VST3_BUNDLE_DIR>.

set(SKINTHUNDER_VST3_ENTRY_POINTS GetPluginFactory ModuleEntry ModuleExit InitDll ExitDll
    CACHE INTERNAL "Symbols every VST3 bundle exports")

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(SKINTHUNDER_VST3_ARCH "x86_64" CACHE INTERNAL "VST3 bundle architecture folder prefix")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(SKINTHUNDER_VST3_ARCH "aarch64" CACHE INTERNAL "VST3 bundle architecture folder prefix")
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
    set(SKINTHUNDER_VST3_ARCH "i386" CACHE INTERNAL "VST3 bundle architecture folder prefix")
else()
    set(SKINTHUNDER_VST3_ARCH "${CMAKE_SYSTEM_PROCESSOR}" CACHE INTERNAL "VST3 bundle architecture folder prefix")
endif()

function(skinthunder_add_vst3_bundle target)
    cmake_parse_arguments(ARG "" "NAME;BUNDLE_EXTENSION" "SOURCES;LIBS;RESOURCES;EXPORTS" ${ARGN})
    if(NOT ARG_NAME)
        message(FATAL_ERROR "skinthunder_add_vst3_bundle(${target}): NAME is required")
    endif()
    if(NOT ARG_SOURCES)
        message(FATAL_ERROR "skinthunder_add_vst3_bundle(${target}): SOURCES is required")
    endif()

    if(NOT ARG_BUNDLE_EXTENSION)
        set(ARG_BUNDLE_EXTENSION "vst3")
    endif()
    set(bundle_dir "${CMAKE_BINARY_DIR}/${ARG_NAME}.${ARG_BUNDLE_EXTENSION}")
    set(binary_dir "${bundle_dir}/Contents/${SKINTHUNDER_VST3_ARCH}-linux")
    set(resources_dir "${bundle_dir}/Contents/Resources")

    # The version script: the entry points are global, everything else is local.
    set(exports_map "${CMAKE_CURRENT_BINARY_DIR}/${target}-exports.map")
    set(map_content "{\n    global:\n")
    foreach(symbol IN LISTS SKINTHUNDER_VST3_ENTRY_POINTS ARG_EXPORTS)
        string(APPEND map_content "        ${symbol};\n")
    endforeach()
    string(APPEND map_content "    local:\n        *;\n};\n")
    file(GENERATE OUTPUT "${exports_map}" CONTENT "${map_content}")

    add_library(${target} MODULE ${ARG_SOURCES})
    target_compile_options(${target} PRIVATE ${SKINTHUNDER_WARNINGS})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE skinthunder_vst3_entry skinthunder_vst3 ${ARG_LIBS})
    target_link_options(${target} PRIVATE
        "LINKER:--no-undefined"
        "LINKER:--version-script=${exports_map}")
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        SUFFIX ".so"
        OUTPUT_NAME "${ARG_NAME}"
        # The generator expression keeps multi-configuration generators from adding a sub-folder.
        LIBRARY_OUTPUT_DIRECTORY "$<1:${binary_dir}>"
        CXX_VISIBILITY_PRESET hidden
        C_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LINK_DEPENDS "${exports_map}"
        SKINTHUNDER_VST3_BUNDLE_DIR "${bundle_dir}")

    # The resource folder is part of the bundle layout even before anything is put in it.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory "${resources_dir}" VERBATIM)

    # Each resource is copied into Contents/Resources when it changes.
    set(copied)
    foreach(resource IN LISTS ARG_RESOURCES)
        get_filename_component(source "${resource}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        get_filename_component(name "${resource}" NAME)
        set(destination "${resources_dir}/${name}")
        add_custom_command(
            OUTPUT "${destination}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${resources_dir}"
            COMMAND ${CMAKE_COMMAND} -E copy_if_different "${source}" "${destination}"
            DEPENDS "${source}"
            COMMENT "Copying ${name} into ${ARG_NAME}.${ARG_BUNDLE_EXTENSION}"
            VERBATIM)
        list(APPEND copied "${destination}")
    endforeach()
    if(copied)
        # Listed only so that building the module copies them; never compiled.
        set_source_files_properties(${copied} PROPERTIES HEADER_FILE_ONLY ON GENERATED ON)
        target_sources(${target} PRIVATE ${copied})
    endif()
endfunction()
