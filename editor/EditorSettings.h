#pragma once

#include "engine/settings/SettingsData.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The editor's keys of the settings file Skinthunder.conf:
//
//   [Plugin]    random               any non-empty text: RANDOM KIT edits its parameter
//               israndom0..15        each strip's random flag, "0" or "1" (written at close)
//   [PluginUI]  resize               the zoom factor, "%f" in the C locale ("1.250000")
//               resizer              any non-empty text: the window has a resize grip
//               stripcolor0..15      a strip's colour, "#RRGGBBAA"
//               sequencerpage        "1": the sample rows with the step sequencers show in
//                                    the mixer's place, "0": the mixer (written at close)
//   [Settings]  expandedfoldernames  the sample browser's open folders, each name
//                                    followed by "," (post-order, the root last)
//
// Numbers are written and read in the C locale whatever the process locale. Writes go
// through SettingsFile::modify (file lock, temporary file, rename), so a write of the
// engine at the same time is never lost, and every other key, comment and the order of
// the file are kept.
namespace skinthunder {

inline constexpr int kEditorStripCount = 16;

struct Rgba {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;

    bool operator==(const Rgba& other) const {
        return red == other.red && green == other.green && blue == other.blue && alpha == other.alpha;
    }
    bool operator!=(const Rgba& other) const { return !(*this == other); }
};

inline constexpr Rgba kDefaultStripColor{28, 172, 245, 255};  // "#1CACF5FF"
inline constexpr Rgba kWhite{255, 255, 255, 255};

// A colour text: "#" and eight hexadecimal digits (either case), red, green, blue and
// alpha, as the kit's colour parser takes it. Any other text gives white whole, never a
// colour read in part.
Rgba parseColorText(std::string_view text);
// "#RRGGBBAA" with upper-case digits.
std::string formatColorText(Rgba color);

// The zoom factor of a "resize" text: the decimal number at its start, taken only when
// it is finite and from 0.75 to 2.0; nothing otherwise.
std::optional<double> parseZoomText(std::string_view text);
// The zoom factor with six decimals ("%f"); empty for a value that is not finite.
std::string formatZoomText(double zoom);

// The "expandedfoldernames" text: every name followed by ",", and back (empty pieces
// are dropped).
std::string joinFolderNames(const std::vector<std::string>& names);
std::vector<std::string> splitFolderNames(std::string_view text);

// What the editor reads at construction and at open.
struct EditorSettings {
    std::optional<double> zoom;  // "resize", when it counts
    bool resizeGrip = false;
    bool randomButtonMode = false;
    // "sequencerpage" is "1".
    bool sampleRowsShown = false;
    // The default strip colour where "stripcolorN" is missing or empty, else the parsed
    // text (white for anything malformed).
    std::array<Rgba, kEditorStripCount> stripColors{};
    std::vector<std::string> expandedFolders;
};

EditorSettings readEditorSettings(const SettingsData& data);
// Reads the settings file; a missing or unreadable file gives the defaults.
EditorSettings loadEditorSettings(const std::string& settingsFilePath);

// Writes "israndom0..15" (when `randomFlags` is given), "resize" (when the zoom is finite)
// and "sequencerpage" (when given). False when the file could not be written.
bool saveUiSettings(const std::string& settingsFilePath, double zoom,
                    const std::optional<std::array<int32_t, kEditorStripCount>>& randomFlags,
                    std::optional<bool> sampleRowsShown = std::nullopt);
// Writes "expandedfoldernames".
bool saveBrowserSettings(const std::string& settingsFilePath, const std::vector<std::string>& expandedFolderNames);

}  // namespace skinthunder
