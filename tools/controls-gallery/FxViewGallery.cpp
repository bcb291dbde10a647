// Gallery pages of the effect slot view: every effect type's page in the first slot, the
// second slot's tab with a type taken by the first (its menu open, the entry disabled), and
// the view recoloured by a strip's accent colour.
#include <cctype>
#include <cstdio>
#include <string>

#include "controls/FxView.h"
#include "controls/TabView.h"
#include "platform/vstgui/CFontDesc.h"
#include "platform/vstgui/CFrame.h"
#include "platform/vstgui/COptionMenu.h"
#include "platform/vstgui/ManualRunLoop.h"
#include "platform/vstgui/OffscreenPlatformFrame.h"
#include "tests/controls/support/FakeEditor.h"
#include "tools/controls-gallery/GalleryPages.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kStrip = 0;

// "4BAND-FUZZ" -> "4band_fuzz".
std::string fileName(const char* typeName) {
    std::string out;
    for (const char* c = typeName; *c; ++c)
        out += std::isalnum(static_cast<unsigned char>(*c)) ? static_cast<char>(std::tolower(*c)) : '_';
    return out;
}

struct FxPage {
    ManualRunLoop runLoop;
    skinthunder::test::FakeEditor editor;
    CFrame* frame = nullptr;
    skinthunder::FxView* fx = nullptr;
    std::string path;

    CCoord height;

    explicit FxPage(std::string file, CCoord frameHeight = 209) : path(std::move(file)), height(frameHeight) {
        RunLoop::setCurrent(&runLoop);
    }
    // Builds the view (the strip page's 432 x 189 effect area) from the values set so far.
    void build() {
        frame = new CFrame(CRect(0, 0, 452, height));
        frame->setBackgroundColor(CColor(33, 33, 33, 255));
        frame->open();
        editor.editorFrame = frame;
        fx = new skinthunder::FxView(CRect(10, 10, 442, 199), editor, kStrip);
        SharedPointer<CFontDesc> tabFont(new CFontDesc("Impact", 12), true);
        fx->getTabView()->setTabFont(tabFont.get());
        frame->addView(fx);
    }
    ~FxPage() {
        frame->getOffscreen()->paintAll();
        std::printf("%s %s\n", frame->writePNG(path) ? "wrote" : "FAILED", path.c_str());
        editor.editorFrame = nullptr;
        frame->close();
        RunLoop::setCurrent(nullptr);
    }
};

}  // namespace

SKINTHUNDER_GALLERY_PAGE(fxview_pages) {
    for (int32_t type = 0; type < skinthunder::kEffectTypeCount; ++type) {
        FxPage page(folder + "/fxview_" + std::to_string(type) + "_" + fileName(skinthunder::kEffectNames[type]) +
                    ".png");
        page.editor.recordingPlugin.values[338 + kStrip] = type / 11.0;
        page.editor.recordingPlugin.values[386 + kStrip] = type % 2;  // every other one bypassed
        page.build();
    }
}

SKINTHUNDER_GALLERY_PAGE(fxview_taken_type) {
    FxPage page(folder + "/fxview_taken_type_menu.png", 300);      // room for the open menu
    page.editor.recordingPlugin.values[338 + kStrip] = 2 / 11.0;   // REVERB in slot 1
    page.editor.recordingPlugin.values[354 + kStrip] = 11 / 11.0;  // DELAY in slot 2
    page.editor.recordingPlugin.values[451 + kStrip] = 0.5;        // the "FX 2" tab
    page.build();
    page.fx->getTypeMenu(1)->popup();
}

SKINTHUNDER_GALLERY_PAGE(fxview_accent) {
    FxPage page(folder + "/fxview_accent.png");
    page.editor.recordingPlugin.values[338 + kStrip] = 1 / 11.0;  // FILTER
    page.editor.recordingPlugin.values[835 + kStrip] = 0.7;
    page.build();
    page.fx->setAccentColor(CColor(245, 120, 28, 255));
}
