#pragma once

#include "platform/vstgui/CBaseObject.h"
#include "platform/vstgui/CFontDesc.h"

// The fonts the editor's window uses. The kit maps each face name to a free face we ship.
namespace skinthunder {

struct EditorFonts {
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> title;        // "Cubano" 24: the product title
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> masterLabel;  // "Tahoma" 10: the MASTER page's labels
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> tab;          // "Impact" 12: tab headers
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> stripMenu;    // "Arial" 9: the strip-setting menus
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> mixer;        // "Arial" 10: mixer side labels, RND
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> sampleRow;    // "Arial" 11: the sample rows

    static EditorFonts create();
};

// The program's one small text font, "Tahoma" 10 (the sample name under the waveform), made on
// first use and shared until the module goes.
VSTGUI::CFontDesc* smallTextFont();

}  // namespace skinthunder
