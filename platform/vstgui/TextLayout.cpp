/*
 * Configures pango layouts for drawing and measures single lines of text, caching the results.
 * `setup` and `measure` share the same font options and text cleanup, so measured widths match
 * drawn ones. Measuring uses one layout on a 1×1 image surface that is made on first use and kept
 * for the program's life. Each result is stored under a key built from the font's name, size and
 * style and the text.
 */
#include "platform/vstgui/TextLayout.h"

#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/UTF8.h"

#include <unordered_map>

namespace VSTGUI {
namespace TextLayout {
namespace {

// Kept for the life of the program: measuring needs a layout but no surface to draw on.
struct Measurer {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = nullptr;
    Measurer() {
        layout = pango_cairo_create_layout(cr);
        applyFontOptions(pango_layout_get_context(layout));
        // The context's options changed after the layout was made, so the layout is told to drop
        // what it had derived from the old ones.
        pango_layout_context_changed(layout);
    }
};

Measurer& measurer() {
    static Measurer instance;
    return instance;
}

// Lines measured so far, by font and text: a window measures the same captions many times (the
// editor's 16 effect views carry the same ones). Forgotten whole when it grows past its bound.
struct Extent {
    double width;
    double height;
};
// Reaching this many entries clears the whole cache before the next insert, so it never holds more
// than 4096.
constexpr size_t kMaxMeasured = 4096;

std::unordered_map<std::string, Extent>& measured() {
    static std::unordered_map<std::string, Extent> lines;
    return lines;
}

std::string measureKey(const std::string& text, const CFontDesc& font) {
    const CCoord size = font.getSize();
    const int32_t style = font.getStyle();
    std::string key = font.getName();
    // The NUL ends the name so that it cannot run into the size bytes; size and style go in as
    // their raw bytes, and the text comes last.
    key += '\0';
    key.append(reinterpret_cast<const char*>(&size), sizeof size);
    key.append(reinterpret_cast<const char*>(&style), sizeof style);
    key += text;
    return key;
}

}  // namespace

void applyFontOptions(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    // Unrounded glyph positions keep widths proportional to the font size.
    pango_context_set_round_glyph_positions(context, FALSE);
}

void setup(PangoLayout* layout, const std::string& text, const CFontDesc* font) {
    if (!font)
        font = kNormalFont;
    pango_layout_set_font_description(layout, font->getPangoDescription());
    // Ill-formed bytes become U+FFFD, so pango receives well-formed UTF-8.
    const std::string clean = UTF8::sanitize(text);
    pango_layout_set_text(layout, clean.data(), static_cast<int>(clean.size()));
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    PangoAttrList* attributes = pango_attr_list_new();
    if (font->getStyle() & kUnderlineFace)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    // The list replaces the layout's previous attributes, so an underline from an earlier text
    // does not carry over. The layout holds its own reference, hence the unref.
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
}

void measure(const std::string& text, const CFontDesc* font, double* width, double* height) {
    if (!font)
        font = kNormalFont;
    auto& lines = measured();
    const std::string key = measureKey(text, *font);
    auto found = lines.find(key);
    if (found == lines.end()) {
        PangoLayout* layout = measurer().layout;
        setup(layout, text, font);
        PangoRectangle logical;
        // Logical extents come in pango units; dividing by `PANGO_SCALE` gives base coordinates.
        pango_layout_get_extents(layout, nullptr, &logical);
        if (lines.size() >= kMaxMeasured)
            lines.clear();
        found = lines
                    .emplace(key, Extent{static_cast<double>(logical.width) / PANGO_SCALE,
                                         static_cast<double>(logical.height) / PANGO_SCALE})
                    .first;
    }
    // Either output pointer may be null to skip it.
    if (width)
        *width = found->second.width;
    if (height)
        *height = found->second.height;
}

}  // namespace TextLayout
}  // namespace VSTGUI
