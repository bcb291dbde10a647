/*
 * Converts between the settings file's text entries and the editor's values: colour, zoom and
 * folder-list texts. It reads a whole EditorSettings from parsed data, and has two writers that
 * change only their own keys inside SettingsFile::modify. Reading goes through find, which gives
 * null for a missing section or key; writing goes through get.
 */
#include "editor/EditorSettings.h"

#include "engine/settings/SettingsFile.h"
#include "platform/os/StringFunctions.h"

#include <charconv>
#include <cmath>
#include <iterator>

namespace skinthunder {

namespace {

constexpr const char* kPlugin = "Plugin";
constexpr const char* kPluginUi = "PluginUI";
constexpr const char* kSettings = "Settings";
constexpr const char* kSequencerPage = "sequencerpage";

// Null when the section or key is missing, so callers can tell a missing key from one with an
// empty value.
const std::string* valueOf(const SettingsData& data, const char* section, const std::string& key) {
    const SettingsSection* found = data.find(section);
    if (!found)
        return nullptr;
    const SettingsEntry* entry = found->find(key);
    return entry ? &entry->value : nullptr;
}

bool hasText(const SettingsData& data, const char* section, const std::string& key) {
    const std::string* value = valueOf(data, section, key);
    return value && !value->empty();
}

}  // namespace

Rgba parseColorText(std::string_view text) {
    // The text must be exactly nine characters: "#1CACF5FF" gives 28,172,245,255, while "#1CACF5"
    // or any non-hex digit gives white.
    if (text.size() != 9 || text[0] != '#')
        return kWhite;
    std::uint8_t channels[4];
    for (int c = 0; c < 4; ++c) {
        const int high = os::hexDigitValue(text[1 + 2 * c]);
        const int low = os::hexDigitValue(text[2 + 2 * c]);
        if (high < 0 || low < 0)
            return kWhite;
        // Two digits per channel, high digit first: "F5" is 15*16+5 = 245.
        channels[c] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

std::string formatColorText(Rgba color) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (const std::uint8_t v : {color.red, color.green, color.blue, color.alpha}) {
        // The high nibble comes first, so 245 gives "F5", and a valid text parsed and formatted
        // again comes back in upper case.
        text += kDigits[v >> 4];
        text += kDigits[v & 15];
    }
    return text;
}

std::optional<double> parseZoomText(std::string_view text) {
    double value = 0.0;
    // from_chars reads in the C locale and needs no whole-text match, so "1.25xyz" gives 1.25,
    // while a leading space or "+" fails.
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value) || value < 0.75 || value > 2.0)
        return std::nullopt;
    return value;
}

std::string formatZoomText(double zoom) {
    if (!std::isfinite(zoom))
        return {};
    // 400 characters hold any finite double in fixed notation with six decimals (at most 309
    // integer digits); 1.25 gives "1.250000".
    char text[400];
    const std::to_chars_result result =
        std::to_chars(std::begin(text), std::end(text), zoom, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return {};
    return std::string(text, result.ptr);
}

std::string joinFolderNames(const std::vector<std::string>& names) {
    std::string text;
    // The last name also gets a comma: {"a","b"} gives "a,b,", and an empty list gives an empty
    // text.
    for (const std::string& name : names)
        text += name + ",";
    return text;
}

std::vector<std::string> splitFolderNames(std::string_view text) {
    std::vector<std::string> names;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        // Empty pieces are skipped, so "a,,b," and "a,b" both give {"a","b"}.
        if (!piece.empty())
            names.emplace_back(piece);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return names;
}

EditorSettings readEditorSettings(const SettingsData& data) {
    EditorSettings settings;
    if (const std::string* resize = valueOf(data, kPluginUi, "resize"))
        settings.zoom = parseZoomText(*resize);
    settings.resizeGrip = hasText(data, kPluginUi, "resizer");
    settings.randomButtonMode = hasText(data, kPlugin, "random");
    if (const std::string* page = valueOf(data, kPluginUi, kSequencerPage))
        settings.sampleRowsShown = *page == "1";
    for (int s = 0; s < kEditorStripCount; ++s) {
        const std::string* color = valueOf(data, kPluginUi, "stripcolor" + std::to_string(s));
        settings.stripColors[s] = color && !color->empty() ? parseColorText(*color) : kDefaultStripColor;
    }
    if (const std::string* names = valueOf(data, kSettings, "expandedfoldernames"))
        settings.expandedFolders = splitFolderNames(*names);
    return settings;
}

EditorSettings loadEditorSettings(const std::string& settingsFilePath) {
    SettingsData data;
    SettingsFile(settingsFilePath).read(data);
    return readEditorSettings(data);
}

bool saveUiSettings(const std::string& settingsFilePath, double zoom,
                    const std::optional<std::array<int32_t, kEditorStripCount>>& randomFlags,
                    std::optional<bool> sampleRowsShown) {
    if (settingsFilePath.empty())
        return false;
    // The zoom text is made before modify runs; an empty text leaves the stored resize key as it
    // was.
    const std::string zoomText = formatZoomText(zoom);
    return SettingsFile(settingsFilePath).modify([&](SettingsData& data) {
        if (randomFlags) {
            SettingsSection& plugin = data.get(kPlugin);
            for (int s = 0; s < kEditorStripCount; ++s)
                plugin.get("israndom" + std::to_string(s)) = std::to_string((*randomFlags)[s]);
        }
        if (!zoomText.empty())
            data.get(kPluginUi).get("resize") = zoomText;
        if (sampleRowsShown)
            data.get(kPluginUi).get(kSequencerPage) = *sampleRowsShown ? "1" : "0";
    });
}

bool saveBrowserSettings(const std::string& settingsFilePath, const std::vector<std::string>& expandedFolderNames) {
    if (settingsFilePath.empty())
        return false;
    const std::string text = joinFolderNames(expandedFolderNames);
    return SettingsFile(settingsFilePath).modify([&](SettingsData& data) {
        // The whole list replaces the key on each call; an empty list stores an empty text rather
        // than removing the key.
        data.get(kSettings).get("expandedfoldernames") = text;
    });
}

}  // namespace skinthunder
