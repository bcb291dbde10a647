# Fails when a source of the plug-in includes an engine header beyond the engine's public
# API (engine/SkinthunderSynth.h and the records it hands out, and the effect catalogue's
# constant rows): samples, voices and effect slots are read only where the engine keeps its
# thread rules.
#   cmake -DPLUGIN_DIR=<source>/plugin -P EngineApiOnly.cmake
cmake_minimum_required(VERSION 3.22)
set(ALLOWED DisplayRecords.h EngineLimits.h NoteEventRing.h ParameterIds.h PatternPlayer.h ScopeRing.h
            SkinthunderSynth.h TransportState.h effects/EffectCatalogue.h)
file(GLOB SOURCES "${PLUGIN_DIR}/*.h" "${PLUGIN_DIR}/*.cpp")
set(FOUND "")
foreach(source ${SOURCES})
    file(STRINGS "${source}" includes REGEX "^#include \"engine/")
    foreach(line ${includes})
        string(REGEX REPLACE "^#include \"engine/([^\"]+)\".*" "\\1" header "${line}")
        if(NOT header IN_LIST ALLOWED)
            list(APPEND FOUND "${source}: engine/${header}")
        endif()
    endforeach()
endforeach()
if(FOUND)
    string(REPLACE ";" "\n" FOUND "${FOUND}")
    message(FATAL_ERROR "engine internals included by the plug-in:\n${FOUND}")
endif()
