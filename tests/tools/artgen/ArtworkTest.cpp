// The editor's images: every file the editor and the settings view look up exists in
// resources/ at 1x, 1.5x and 2x with the right size, the committed files are what the
// generator draws today, the background is dark, opaque and its wells sit under the
// controls of the mixer strips, and the icons stand on a transparent ground.

#include "tests/support/TempDir.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace skinthunder {
namespace {

struct Image {
    explicit Image(const std::string& path) : surface(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Image() { cairo_surface_destroy(surface); }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool loaded() const { return cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface); }
    int height() const { return cairo_image_surface_get_height(surface); }
    // Premultiplied ARGB of one pixel.
    std::uint32_t pixel(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        std::uint32_t value;
        std::memcpy(&value, row + 4 * x, 4);
        return cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ? value | 0xff000000u : value;
    }
    int alpha(int x, int y) const { return static_cast<int>(pixel(x, y) >> 24); }
    // Mean of red, green and blue, 0..255.
    double brightness(int x, int y) const {
        const std::uint32_t p = pixel(x, y);
        return (((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)) / 3.0;
    }

    cairo_surface_t* surface;
};

struct Expected {
    const char* file;
    int width;
    int height;
};

// The names as the editor, the settings view and the sample browser look them up; the
// sizes that their button rectangles are made from.
const Expected kFiles[] = {
    {"background.png", 932, 576},
    {"background_x1.5.png", 1398, 864},
    {"background_x2.png", 1864, 1152},
    {"load_icon.png", 20, 20},
    {"load_icon_x1.5.png", 30, 30},
    {"load_icon_x2.png", 40, 40},
    {"save_icon.png", 20, 20},
    {"save_icon_x1.5.png", 30, 30},
    {"save_icon_x2.png", 40, 40},
    {"quit.png", 24, 24},
    {"quit_1.5x.png", 36, 36},
    {"quit_2x.png", 48, 48},
    {"quit_pressed.png", 24, 24},
    {"quit_pressed_1.5x.png", 36, 36},
    {"quit_pressed_2x.png", 48, 48},
    {"LOGO.MF.41x41.orange.png", 41, 41},
    {"LOGO.MF.41x41.orange_1.5x.png", 62, 62},
    {"LOGO.MF.41x41.orange_2x.png", 82, 82},
};

std::string resource(const char* file) {
    return std::string(RESOURCES_DIR) + "/" + file;
}

TEST(Artwork, EveryImageExistsAtItsSize) {
    for (const Expected& e : kFiles) {
        Image image(resource(e.file));
        ASSERT_TRUE(image.loaded()) << e.file;
        EXPECT_EQ(image.width(), e.width) << e.file;
        EXPECT_EQ(image.height(), e.height) << e.file;
    }
    // The settings view's close button falls back to 24 x 24 without its image; the
    // image keeps that rectangle. The preset bar's icons fit between (364, 4) and
    // (390, 4) in a 27-pixel bar.
    Image quit(resource("quit.png"));
    EXPECT_EQ(quit.width(), 24);
    Image load(resource("load_icon.png"));
    EXPECT_LE(load.width(), 390 - 364);
    EXPECT_LE(load.height() + 4, 27);
}

TEST(Artwork, CommittedImagesAreTheGeneratorsOutput) {
    test::TempDir dir;
    const char* argv[] = {"skinthunder-artgen", dir.path().c_str(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, ARTGEN_PATH, nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    for (const Expected& e : kFiles) {
        Image committed(resource(e.file));
        Image drawn(dir.file(e.file));
        ASSERT_TRUE(committed.loaded() && drawn.loaded()) << e.file;
        ASSERT_EQ(committed.width(), drawn.width()) << e.file;
        ASSERT_EQ(committed.height(), drawn.height()) << e.file;
        int differing = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                differing += committed.pixel(x, y) != drawn.pixel(x, y);
        EXPECT_EQ(differing, 0) << e.file << ": regenerate with the artwork target";
    }
}

TEST(Artwork, BackgroundIsDarkOpaqueAndLinesUpWithTheMixer) {
    Image background(resource("background.png"));
    ASSERT_TRUE(background.loaded());
    double sum = 0;
    double brightest = 0;
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x) {
            ASSERT_EQ(background.alpha(x, y), 255) << x << ',' << y;
            sum += background.brightness(x, y);
            brightest = std::max(brightest, background.brightness(x, y));
        }
    }
    EXPECT_LT(sum / (932.0 * 576.0), 40.0);  // dark
    EXPECT_LT(brightest, 150.0);             // no bright text or marks

    // Strip s lies at x = 32 + 54 s from y = 220. Its knobs are centred 26 pixels in,
    // at 40, 82 and 126 below the strip's top; the scope spans 200..228 and the pad
    // 254..302. Each sits in a recess darker than the lane between them.
    for (int s = 0; s < 16; ++s) {
        const int x = 32 + 54 * s + 26;
        const double lane = background.brightness(x, 220 + 190);  // between RND and scope
        for (int knob : {40, 82, 126})
            EXPECT_LT(background.brightness(x, 220 + knob), lane - 4) << "strip " << s << " knob " << knob;
        EXPECT_LT(background.brightness(x, 220 + 214), lane - 4) << "strip " << s << " scope";
        EXPECT_LT(background.brightness(x, 220 + 278), lane - 4) << "strip " << s << " pad";
    }
    // The scaled backgrounds are the same picture: the first strip's top knob well.
    Image twice(resource("background_x2.png"));
    EXPECT_NEAR(twice.brightness(2 * 58, 2 * 260), background.brightness(58, 260), 6.0);
}

TEST(Artwork, IconsStandOnATransparentGround) {
    for (const Expected& e : kFiles) {
        const std::string name = e.file;
        if (name.rfind("background", 0) == 0)
            continue;
        Image icon(resource(e.file));
        ASSERT_TRUE(icon.loaded()) << e.file;
        EXPECT_EQ(icon.alpha(0, 0), 0) << e.file;
        EXPECT_EQ(icon.alpha(icon.width() - 1, icon.height() - 1), 0) << e.file;
        int inked = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                inked += icon.alpha(x, y) > 128;
        EXPECT_GT(inked, icon.width() * icon.height() / 20) << e.file;
    }
}

}  // namespace
}  // namespace skinthunder
