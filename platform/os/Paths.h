#pragma once

#include <string>

namespace skinthunder::os {

// The current user's folder for application data, as UTF-8 text without a trailing
// separator: $XDG_DATA_HOME when it is set to an absolute path, else
// <home>/.local/share, where the home folder comes from $HOME when that is an absolute
// path and from the user database otherwise. Empty text when no home folder can be
// found. The folder is not created and may not exist yet.
std::string localAppDataFolder();

}  // namespace skinthunder::os
