#include "tools/artgen/Artwork.h"

#include <cmath>

#include "editor/MixerLayout.h"

namespace skinthunder::artgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The editor's layout, in window coordinates at 1x.
constexpr double kWidth = 932;
constexpr double kHeight = 576;
constexpr double kPanelsLeft = 32;  // left panel 32..464, strip panel 464..896
constexpr double kPanelsRight = 896;
constexpr double kPanelsTop = 12;
constexpr double kPanelsBottom = 217;
constexpr double kMixerTop = mixer::kTop;

void setGrey(cairo_t* cr, double v, double alpha = 1.0) {
    cairo_set_source_rgba(cr, v, v, v * 1.08, alpha);
}

void roundedRect(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, kPi / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, kPi / 2, kPi);
    cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

// A recess: a darker rounded area with a faint light edge at its bottom, as if pressed
// into the panel.
void recess(cairo_t* cr, double x0, double y0, double x1, double y1, double r, double depth) {
    roundedRect(cr, x0, y0, x1, y1, r);
    cairo_set_source_rgba(cr, 0, 0, 0, depth);
    cairo_fill(cr);
    roundedRect(cr, x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5, r);
    cairo_pattern_t* edge = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(edge, 0, 0, 0, 0, 0.35);
    cairo_pattern_add_color_stop_rgba(edge, 1, 1, 1, 1, 0.07);
    cairo_set_source(cr, edge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_pattern_destroy(edge);
}

// A round well behind a knob.
void knobWell(cairo_t* cr, double cx, double cy, double radius) {
    cairo_pattern_t* well = cairo_pattern_create_radial(cx, cy - 2, radius * 0.3, cx, cy, radius);
    cairo_pattern_add_color_stop_rgba(well, 0, 0, 0, 0, 0.45);
    cairo_pattern_add_color_stop_rgba(well, 0.8, 0, 0, 0, 0.3);
    cairo_pattern_add_color_stop_rgba(well, 1, 0, 0, 0, 0);
    cairo_set_source(cr, well);
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(well);
    cairo_arc(cr, cx, cy, radius - 1.5, 0.15 * kPi, 0.85 * kPi);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// A light rounded plate, lit from above, with a dark rim.
void settingsPlate(cairo_t* cr, double x0, double y0, double x1, double y1) {
    roundedRect(cr, x0, y0, x1, y1, 4);
    cairo_pattern_t* face = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(face, 0, 0.56, 0.56, 0.58);
    cairo_pattern_add_color_stop_rgb(face, 1, 0.42, 0.42, 0.44);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    roundedRect(cr, x0 + 0.5, y0 + 0.5, x1 - 0.5, y1 - 0.5, 3.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void drawBackground(cairo_t* cr) {
    // Base: a dark vertical gradient.
    cairo_pattern_t* base = cairo_pattern_create_linear(0, 0, 0, kHeight);
    cairo_pattern_add_color_stop_rgb(base, 0, 0.135, 0.135, 0.145);
    cairo_pattern_add_color_stop_rgb(base, 0.4, 0.115, 0.115, 0.125);
    cairo_pattern_add_color_stop_rgb(base, 1, 0.075, 0.075, 0.085);
    cairo_set_source(cr, base);
    cairo_paint(cr);
    cairo_pattern_destroy(base);

    // The bed the two panels lie in, and the light plate under the settings button, whose
    // three dark bars need a light ground to show.
    recess(cr, kPanelsLeft - 4, kPanelsTop - 5, kPanelsRight + 4, kPanelsBottom + 2, 8, 0.35);
    recess(cr, 898, 2, 928, 32, 6, 0.3);
    settingsPlate(cr, 900, 4, 926, 30);

    // The side columns of the mixer: the row labels on the left, an empty margin on
    // the right. Plain: the labels are views that go with the mixer, so nothing of them
    // stays beside the sample rows shown in its place.
    setGrey(cr, 0.0, 0.22);
    cairo_rectangle(cr, 0, kMixerTop, mixer::kLeft, kHeight - kMixerTop);
    cairo_rectangle(cr, mixer::kRight, kMixerTop, kWidth - mixer::kRight, kHeight - kMixerTop);
    cairo_fill(cr);

    // The 16 strips: alternating lanes, a header band, wells behind the three knobs,
    // the scope window, the output menu and the pad.
    using mixer::Box;
    constexpr Box kMuteAndSolo{mixer::kMute.left, mixer::kMute.top, mixer::kSolo.right, mixer::kSolo.bottom};
    for (int s = 0; s < mixer::kStrips; ++s) {
        const double x = mixer::kLeft + mixer::kStripWidth * s;
        setGrey(cr, s % 2 == 0 ? 1.0 : 0.0, 0.025);
        cairo_rectangle(cr, x, kMixerTop, mixer::kStripWidth, kHeight - kMixerTop);
        cairo_fill(cr);

        // The band under the names, right of the strip's one-pixel separator.
        setGrey(cr, 0.0, 0.35);
        cairo_rectangle(cr, x + 1, kMixerTop, mixer::kStripWidth - 1, mixer::kHeaderBandHeight);
        cairo_fill(cr);

        for (const Box& knob : {mixer::kVolumeKnob, mixer::kTuneKnob, mixer::kPanKnob})
            knobWell(cr, x + knob.centreX(), kMixerTop + knob.centreY(), 19);

        // A control's recess, `margin` wider than the control on every side.
        const auto recessBehind = [cr, x](const Box& control, double margin, double radius, double depth) {
            const Box r = control.grown(margin);
            recess(cr, x + r.left, kMixerTop + r.top, x + r.right, kMixerTop + r.bottom, radius, depth);
        };
        recessBehind(mixer::kRndButton, 2, 3, 0.2);
        recessBehind(mixer::kScope, 1, 3, 0.45);
        recessBehind(mixer::kOutputMenu, 1, 3, 0.2);
        recessBehind(mixer::kPad, 1, 6, 0.3);
        recessBehind(kMuteAndSolo, 2, 3, 0.2);
    }

    // A soft vignette towards the bottom edge.
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, kHeight - 40, 0, kHeight);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, fade);
    cairo_rectangle(cr, 0, kHeight - 40, kWidth, 40);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
}

// The icons are light on a transparent ground: the buttons draw them at reduced alpha.
void iconInk(cairo_t* cr) {
    cairo_set_source_rgba(cr, 0.94, 0.94, 0.94, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

// An open folder with an arrow rising out of it.
void drawLoadIcon(cairo_t* cr) {
    iconInk(cr);
    cairo_move_to(cr, 2.5, 16.5);
    cairo_line_to(cr, 2.5, 5.5);
    cairo_line_to(cr, 7.0, 5.5);
    cairo_line_to(cr, 8.5, 7.5);
    cairo_line_to(cr, 11.0, 7.5);
    cairo_move_to(cr, 2.5, 16.5);
    cairo_line_to(cr, 15.5, 16.5);
    cairo_line_to(cr, 17.5, 10.5);
    cairo_line_to(cr, 5.0, 10.5);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, 15.0, 8.0);
    cairo_line_to(cr, 15.0, 2.0);
    cairo_move_to(cr, 12.5, 4.5);
    cairo_line_to(cr, 15.0, 2.0);
    cairo_line_to(cr, 17.5, 4.5);
    cairo_stroke(cr);
}

// A tray with an arrow coming down into it.
void drawSaveIcon(cairo_t* cr) {
    iconInk(cr);
    cairo_move_to(cr, 2.5, 11.5);
    cairo_line_to(cr, 2.5, 17.5);
    cairo_line_to(cr, 17.5, 17.5);
    cairo_line_to(cr, 17.5, 11.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 10.0, 2.0);
    cairo_line_to(cr, 10.0, 13.0);
    cairo_move_to(cr, 6.0, 9.0);
    cairo_line_to(cr, 10.0, 13.0);
    cairo_line_to(cr, 14.0, 9.0);
    cairo_stroke(cr);
}

// A ring with a cross: grey at rest, filled with the accent blue when pressed.
void drawQuit(cairo_t* cr, bool pressed) {
    const double c = 12;
    cairo_arc(cr, c, c, 10.5, 0, 2 * kPi);
    if (pressed) {
        cairo_set_source_rgba(cr, 28 / 255.0, 172 / 255.0, 245 / 255.0, 1);
        cairo_fill_preserve(cr);
    }
    cairo_set_source_rgba(cr, 0.78, 0.78, 0.78, pressed ? 0.0 : 1.0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, c - 4.5, c - 4.5);
    cairo_line_to(cr, c + 4.5, c + 4.5);
    cairo_move_to(cr, c + 4.5, c - 4.5);
    cairo_line_to(cr, c - 4.5, c + 4.5);
    if (pressed)
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void drawQuitNormal(cairo_t* cr) {
    drawQuit(cr, false);
}

void drawQuitPressed(cairo_t* cr) {
    drawQuit(cr, true);
}

// The menus' small logo: an orange drum head struck by a bolt.
void drawLogo(cairo_t* cr) {
    const double c = 20.5;
    cairo_pattern_t* head = cairo_pattern_create_radial(c - 5, c - 6, 2, c, c, 19);
    cairo_pattern_add_color_stop_rgb(head, 0, 1.0, 0.72, 0.30);
    cairo_pattern_add_color_stop_rgb(head, 1, 0.93, 0.45, 0.05);
    cairo_arc(cr, c, c, 18.5, 0, 2 * kPi);
    cairo_set_source(cr, head);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(head);
    cairo_set_source_rgb(cr, 0.55, 0.25, 0.02);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_arc(cr, c, c, 14.5, 0, 2 * kPi);
    cairo_set_source_rgba(cr, 0.55, 0.25, 0.02, 0.5);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    cairo_move_to(cr, 23.5, 7.0);
    cairo_line_to(cr, 14.0, 22.5);
    cairo_line_to(cr, 20.0, 22.5);
    cairo_line_to(cr, 17.0, 34.0);
    cairo_line_to(cr, 27.5, 18.0);
    cairo_line_to(cr, 21.5, 18.0);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.45, 0.2, 0.02);
    cairo_set_line_width(cr, 0.75);
    cairo_stroke(cr);
}

Variant variant(const std::string& file, double scale, int width, int height) {
    return {file, scale, static_cast<int>(std::lround(width * scale)), static_cast<int>(std::lround(height * scale))};
}

// The embedded images are looked up as "<name>_x1.5.png" and "<name>_x2.png", the
// bundle's resource files as "<name>_1.5x.png" and "<name>_2x.png".
Picture embedded(const std::string& name, int width, int height, void (*draw)(cairo_t*)) {
    return {name,
            width,
            height,
            draw,
            {variant(name + ".png", 1.0, width, height), variant(name + "_x1.5.png", 1.5, width, height),
             variant(name + "_x2.png", 2.0, width, height)}};
}

Picture inBundle(const std::string& name, int width, int height, void (*draw)(cairo_t*)) {
    return {name,
            width,
            height,
            draw,
            {variant(name + ".png", 1.0, width, height), variant(name + "_1.5x.png", 1.5, width, height),
             variant(name + "_2x.png", 2.0, width, height)}};
}

}  // namespace

std::vector<Picture> pictures() {
    return {
        embedded("background", 932, 576, drawBackground),
        embedded("load_icon", 20, 20, drawLoadIcon),
        embedded("save_icon", 20, 20, drawSaveIcon),
        inBundle("quit", 24, 24, drawQuitNormal),
        inBundle("quit_pressed", 24, 24, drawQuitPressed),
        // The file name carries the logo's size; no rectangle is taken from it.
        inBundle("LOGO.MF.41x41.orange", 41, 41, drawLogo),
    };
}

cairo_surface_t* render(const Picture& picture, const Variant& v) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, v.width, v.height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, static_cast<double>(v.width) / picture.width, static_cast<double>(v.height) / picture.height);
    picture.draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

}  // namespace skinthunder::artgen
