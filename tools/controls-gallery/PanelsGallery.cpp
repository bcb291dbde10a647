// Tabs, panels, the text displays, the overlays and the colour editor.
#include <filesystem>

#include "controls/ColorEdit.h"
#include "controls/MessageView.h"
#include "controls/PresetDisplay.h"
#include "controls/SimpleDisplay.h"
#include "controls/TabButton.h"
#include "controls/TabView.h"
#include "controls/UnitContainer.h"
#include "controls/WaitView.h"
#include "platform/os/FileSystem.h"
#include "tools/controls-gallery/GalleryPages.h"
#include "tools/controls-gallery/GallerySheet.h"

using namespace VSTGUI;
using namespace skinthunder;
using skinthunder::gallery::GallerySheet;

namespace {

// Makes a bare container for a tab page with the given background colour; the caller passes it on
// to addTab, and a (0,0,0,0) colour with setTransparency lets the panel behind show through.
CViewContainer* page(const CRect& r, const CColor& colour) {
    auto* p = new CViewContainer(r);
    p->setBackgroundColor(colour);
    return p;
}

}  // namespace

// The sheet is 932 by 432, and the two panels sit side by side with 432 each: 464 - 32 and 896 -
// 464.
SKINTHUNDER_GALLERY_PAGE(panels) {
    GallerySheet sheet(folder, "panels", 932, 432);
    gallery::StillEditor editor;
    SharedPointer<CFontDesc> impact(new CFontDesc("Impact", 12), true);
    SharedPointer<CFontDesc> tahoma(new CFontDesc("Tahoma", 10), true);

    // The left panel as the editor builds it: a panel, a tab view with tabs on top.
    auto* left = sheet.add(new UnitContainer(CRect(32, 12, 464, 217)));
    // The tab views differ only in this third argument (434, 435, -1) and in their tab sizes and
    // fonts; the panel behind them is what differs in the picture.
    auto* leftTabs = new TabView(CRect(0, 2, 432, 207), &editor, 434);
    leftTabs->setTransparency(true);
    leftTabs->setTabFont(impact.get());
    leftTabs->setTabFrameColor(CColor(95, 95, 95, 255));
    leftTabs->setTabTextColor(CColor(164, 164, 164, 255));
    leftTabs->setTabSize(217.5, 17);
    leftTabs->placeTabsOnTop();
    // Tab pages start at y 16, under the tab strip placed on top, and run to 205 inside the
    // 207-high tab view.
    auto* master = page(CRect(0, 16, 432, 205), CColor(0, 0, 0, 0));
    master->setTransparency(true);
    leftTabs->addTab(master, "MASTER");
    leftTabs->addTab(page(CRect(0, 16, 432, 205), CColor(40, 40, 46, 255)), "SAMPLES");
    left->addView(leftTabs);
    // With "MASTER" selected, the preset bar, the sample name and the small tab view added below
    // are on the visible page.
    leftTabs->selectTab(0);

    // The preset bar on the master page: "outer | inner | name".
    auto* bar = new UnitContainer(CRect(8, 6, 422, 33));
    bar->setBackColor(CColor(28, 172, 245, 64));
    master->addView(bar);
    // The preset display needs an existing settings folder with a preset path under it, so the
    // directories are made before setSettingsFolder and setPresetPath.
    const std::string settings = (std::filesystem::temp_directory_path() / "skinthunder-gallery-presets").string();
    os::makeDirectoryPath(settings + "/Presets/Drums/Acoustic");
    editor.setSettingsFolder(settings);
    auto* presetName = new PresetDisplay(CRect(34, 0, 338, 26), &editor);
    presetName->setPresetName("Dry Room Kit");
    presetName->setPresetPath(settings + "/Presets/Drums/Acoustic/Dry Room Kit.vstpreset");
    bar->addView(presetName);
    // The temporary tree goes again right away; the error_code overload of remove_all reports a
    // failure through `ignored` instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(settings, ignored);

    auto* name = new SimpleDisplay(CRect(8, 44, 408, 68));
    name->setFont(tahoma.get());
    name->setText("No Sample");
    master->addView(name);
    // This tab view gets none of the font, colour, size or placement calls the panels get, so it
    // shows its defaults; selectTab(1) picks "FX 2".
    auto* unbound = new TabView(CRect(8, 76, 300, 180), &editor, -1);
    unbound->setTransparency(true);
    for (const char* tab : {"FX 1", "FX 2", "FX 3"})
        unbound->addTab(page(CRect(0, 0, 292, 84), CColor(20, 20, 24, 255)), tab);
    unbound->selectTab(1);
    master->addView(unbound);

    // The strip panel with three tabs of a third each.
    auto* right = sheet.add(new UnitContainer(CRect(464, 12, 896, 217)));
    auto* stripTabs = new TabView(CRect(0, 2, 432, 207), &editor, 435);
    stripTabs->setTransparency(true);
    stripTabs->setTabFont(impact.get());
    stripTabs->setTabFrameColor(CColor(95, 95, 95, 255));
    stripTabs->setTabTextColor(CColor(164, 164, 164, 255));
    stripTabs->setTabSize(145.5, 17);
    stripTabs->placeTabsOnTop();
    for (const char* tab : {"SAMPLE EDIT", "STRIP FX", "STRIP INFO"}) {
        auto* p = page(CRect(0, 16, 432, 205), CColor(0, 0, 0, 0));
        p->setTransparency(true);
        stripTabs->addTab(p, tab);
    }
    right->addView(stripTabs);
    // Index 1 selects "STRIP FX", the middle of the three tabs.
    stripTabs->selectTab(1);

    // Overlays and the colour editor.
    auto* wait = sheet.add(new WaitView(CRect(32, 232, 192, 272)));
    (void)wait;
    auto* message = sheet.add(new MessageView(CRect(210, 232, 460, 312)));
    message->setMessage("The file is larger than 8 MB");
    sheet.add(new ColorEdit(CRect(500, 222, 800, 422), &editor, 3, CColor(230, 60, 60, 255)));
}
