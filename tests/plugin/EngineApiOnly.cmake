# Fails when a source of the plug-in, in any folder below plugin/, includes an engine header
# beyond the engine's public API (engine/SkinthunderSynth.h and the records it hands out, and
# the effect catalogue's constant rows): samples, voices and effect slots are read only where
# the engine keeps its thread rules.
# Also fails when a source of the format-neutral core (plugin/core/, any depth) includes a
# header of a plug-in format's SDK, of our format layers, of the GUI kit, of the editor or of
# the format glue: the core stays the one every format stands on.
#   cmake -DPLUGIN_DIR=<source>/plugin -P EngineApiOnly.cmake
cmake_minimum_required(VERSION 3.22)
set(ALLOWED DisplayRecords.h EngineLimits.h NoteEventRing.h ParameterIds.h PatternPlayer.h ScopeRing.h
            SkinthunderSynth.h TransportState.h effects/EffectCatalogue.h)
# Include prefixes the core may not name.
set(CORE_FORBIDDEN "pluginterfaces/" "public.sdk/" "base/source/" "platform/vst3/" "platform/vst2/"
                   "platform/aax/" "platform/vstgui/" "editor/" "controls/" "plugin/vst3/" "plugin/aax/" "vst2/")
file(GLOB_RECURSE SOURCES "${PLUGIN_DIR}/*.h" "${PLUGIN_DIR}/*.cpp")
set(FOUND "")
foreach(source ${SOURCES})
    file(STRINGS "${source}" includes REGEX "^#include \"engine/")
    foreach(line ${includes})
        string(REGEX REPLACE "^#include \"engine/([^\"]+)\".*" "\\1" header "${line}")
        if(NOT header IN_LIST ALLOWED)
            list(APPEND FOUND "${source}: engine/${header}")
        endif()
    endforeach()
    file(RELATIVE_PATH relative "${PLUGIN_DIR}" "${source}")
    if(relative MATCHES "^core/")
        file(STRINGS "${source}" includes REGEX "^#include [\"<]")
        foreach(line ${includes})
            string(REGEX REPLACE "^#include [\"<]([^\">]+)[\">].*" "\\1" header "${line}")
            foreach(prefix ${CORE_FORBIDDEN})
                string(FIND "${header}" "${prefix}" at)
                if(at EQUAL 0)
                    list(APPEND FOUND "${source}: ${header} (the core includes no format or GUI header)")
                endif()
            endforeach()
        endforeach()
    endif()
endforeach()
if(FOUND)
    string(REPLACE ";" "\n" FOUND "${FOUND}")
    message(FATAL_ERROR "includes the plug-in's layers do not allow:\n${FOUND}")
endif()
