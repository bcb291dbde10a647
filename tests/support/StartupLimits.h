#pragma once

// Making a plug-in instance under a watchdog and a bound on the memory it adds to the process's
// peak: generous for a loaded machine or a sanitizer build (an instance is made in milliseconds
// and takes tens of MiB, with a sparse settings file of 2 GiB or 16 bounded file lists alike;
// up to about 210 MiB under the sanitizers), far below what reading such a file or listing such
// folders whole takes (seconds, and 300 MiB; 600 to 1000 MiB under the sanitizers).

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>

#include "platform/os/ProcessMemory.h"
#include "tests/support/Watchdog.h"

namespace skinthunder::test {

inline constexpr std::chrono::seconds kMakingLimit{20};
#if defined(SKINTHUNDER_SANITIZER_BUILD)
inline constexpr std::size_t kMakingMemory = std::size_t{384} << 20;  // with the sanitizers' shadow and quarantine
#else
inline constexpr std::size_t kMakingMemory = std::size_t{128} << 20;
#endif

// Runs `make` under the watchdog, then expects the process's peak memory to have grown by less
// than kMakingMemory.
inline void makeWithinStartupLimits(const char* what, const std::function<void()>& make) {
    const std::size_t peakBefore = os::peakResidentBytes();
    {
        Watchdog watchdog(what, kMakingLimit);
        make();
    }
    EXPECT_LT(os::peakResidentBytes(), peakBefore + kMakingMemory) << what;
}

}  // namespace skinthunder::test
