#pragma once

// A saved state spoilt the way files and hosts spoil one, for the chunk tests of the
// deliverables.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace skinthunder::test {

// `good` spoilt in one of five ways, taken in turn by `round`: bytes flipped, cut short,
// trailing garbage, a header that promises more than there is, or noise. Never empty.
inline std::vector<std::uint8_t> spoiltChunk(const std::vector<std::uint8_t>& good, int round, std::mt19937& random) {
    const auto uniform = [&](std::size_t limit) { return std::uniform_int_distribution<std::size_t>(0, limit)(random); };
    std::vector<std::uint8_t> spoilt = good;
    switch (round % 5) {
        case 0:  // bytes flipped
            for (int i = 0; i < 8 && !spoilt.empty(); ++i)
                spoilt[uniform(spoilt.size() - 1)] ^= static_cast<std::uint8_t>(1 + uniform(254));
            break;
        case 1:  // cut short
            if (!spoilt.empty())
                spoilt.resize(uniform(spoilt.size() - 1));
            break;
        case 2:  // trailing garbage
            spoilt.insert(spoilt.end(), 1 + uniform(4096), static_cast<std::uint8_t>(uniform(255)));
            break;
        case 3:  // a header that promises more than there is
            for (std::size_t i = 0; i < 64 && i < spoilt.size(); ++i)
                spoilt[i] = 0xFF;
            break;
        default:  // noise
            spoilt.assign(1 + uniform(20000), 0);
            for (auto& byte : spoilt)
                byte = static_cast<std::uint8_t>(uniform(255));
            break;
    }
    if (spoilt.empty())
        spoilt.push_back(0);
    return spoilt;
}

}  // namespace skinthunder::test
