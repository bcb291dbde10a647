#pragma once

#include <string>

namespace skinthunder::test {

// A fresh folder under the system's temporary folder, removed with everything in it
// when the object goes away. Tests that touch the settings folder point
// XDG_DATA_HOME at one of these (see ScopedDataHome).
class TempDir {
public:
    TempDir();
    ~TempDir();

    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return root; }
    std::string file(const std::string& name) const { return root + "/" + name; }

private:
    std::string root;
};

// Points XDG_DATA_HOME at a temporary folder for the object's lifetime, so that the
// settings folder, the settings file and the registry store of a test start empty.
class ScopedDataHome {
public:
    ScopedDataHome();
    ~ScopedDataHome();

    const std::string& dataHome() const { return dir.path(); }
    // <data home>/Marrowfeld/Skinthunder
    std::string settingsFolder() const { return dir.path() + "/Marrowfeld/Skinthunder"; }

private:
    TempDir dir;
    std::string previous;
    bool hadPrevious = false;
};

}  // namespace skinthunder::test
