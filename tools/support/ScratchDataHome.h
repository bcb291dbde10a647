#pragma once

#include <string>

namespace skinthunder::tools {

// A fresh temporary folder that stands in as XDG_DATA_HOME for the object's lifetime, so
// that an engine or plug-in started meanwhile finds an empty settings folder (no settings
// file, no start-up preset of the user's). The folder and everything in it are removed,
// and the previous XDG_DATA_HOME comes back, when the object goes away.
class ScratchDataHome {
public:
    ScratchDataHome();
    ~ScratchDataHome();

    ScratchDataHome(const ScratchDataHome&) = delete;
    ScratchDataHome& operator=(const ScratchDataHome&) = delete;

    const std::string& path() const { return root; }
    std::string file(const std::string& name) const { return root + "/" + name; }

private:
    std::string root;
    std::string previous;
    bool hadPrevious = false;
};

}  // namespace skinthunder::tools
