# skinthunder_embed_png_resources(<target> <folder>): compiles every PNG file of <folder> into
# <target> and registers each under its file name, so CBitmap("name.png") finds it before any
# file of the bundle. Give it the executable or module target (its sources are always linked).
function(skinthunder_embed_png_resources target folder)
    file(GLOB pngs CONFIGURE_DEPENDS "${folder}/*.png")
    list(SORT pngs)
    set(arrays "")
    set(registrations "")
    set(index 0)
    foreach(png IN LISTS pngs)
        get_filename_component(name "${png}" NAME)
        file(READ "${png}" hex HEX)
        string(LENGTH "${hex}" hexLength)
        math(EXPR size "${hexLength} / 2")
        if(size EQUAL 0)
            continue()
        endif()
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
        string(APPEND arrays "const unsigned char resource${index}[] = {${bytes}};\n")
        string(APPEND registrations
            "        VSTGUI::CBitmap::registerEmbeddedResource(\"${name}\", resource${index}, ${size});\n")
        math(EXPR index "${index} + 1")
    endforeach()
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_png_resources.cpp")
    file(CONFIGURE OUTPUT "${out}" @ONLY CONTENT
"// Generated from the PNG files of ${folder}; do not edit.
#include \"platform/vstgui/CBitmap.h\"

namespace {

${arrays}
struct Registrar {
    Registrar() {
${registrations}    }
} registrar;

}  // namespace
")
    target_sources(${target} PRIVATE "${out}")
endfunction()
