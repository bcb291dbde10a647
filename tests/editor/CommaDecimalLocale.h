#pragma once

#include <string>

namespace skinthunder::test {

// Switches the whole process (C and C++ global locale) to a locale whose decimal point
// is ",", for the object's lifetime, so tests can show that a text is still written and
// read with ".". An installed German, French or Italian locale is used when there is
// one; otherwise de_DE.UTF-8 is compiled once per process with localedef into a
// temporary folder named by LOCPATH. active() is false when neither works (then the
// caller should skip, saying why).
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
