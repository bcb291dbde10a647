#pragma once

#include <string>

namespace skinthunder::test {

// Switches the process's C locale (what printf, strtod and their kin follow) to one
// whose decimal point is ",", for the object's lifetime, so tests can show that a text
// is still written and read with ".". An installed German, French or Italian locale is
// used when there is one; otherwise de_DE.UTF-8 is compiled once per process with
// localedef into a temporary folder named by LOCPATH. active() is false when neither
// works (then the caller should skip, saying why). The C++ global locale is left alone:
// switching it makes the C library keep a locale name that leak checkers report.
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();

    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    bool active() const { return !name.empty(); }
    const std::string& localeName() const { return name; }

private:
    std::string name;
    std::string previousC;
};

}  // namespace skinthunder::test
