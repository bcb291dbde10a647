#pragma once

// The left panel of the editor's window: its tab view with the MASTER page (preset bar, master
// knobs, level meters, random kit box, master scope and the product title) and the SAMPLES
// page (the sample browser, which `WindowBuild::buildSampleBrowser` fills).
namespace skinthunder {

class UnitContainer;
struct WindowBuild;

// The panel at (32, 12, 464, 217) of the main container, with the tab of parameter "leftTab"
// shown.
UnitContainer* buildLeftPanel(WindowBuild& build);

}  // namespace skinthunder
