#pragma once

#include <string>

namespace skinthunder {

// The name of the INI settings file inside the settings folder.
inline constexpr const char* kSettingsFileName = "Skinthunder.conf";

// The per-user settings folder, <local application-data folder>/Marrowfeld/Skinthunder
// (see os::localAppDataFolder), as UTF-8 text with "/" separators and no separator at
// the end. The "Marrowfeld" and "Skinthunder" levels are created when missing, and so
// is the data folder itself (with owner-only permissions, as a fresh account may lack
// it). When a level cannot be created the full path is returned all the same; the reads
// and writes that follow then fail one by one. Empty text when the user's data folder
// is unknown. Nothing is cached: every call repeats the lookup.
std::string getSettingsFolder();

// getSettingsFolder() + "/Skinthunder.conf".
std::string settingsFilePath();

}  // namespace skinthunder
