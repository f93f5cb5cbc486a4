/*
 * Makes byte vectors from a seeded std::mt19937, whose sequence the standard fixes, so the same
 * size and seed give the same bytes on each run.
 */
#pragma once
// Member contents for the codec tests: compressible words and incompressible noise.
#include <cstdint>
#include <random>
#include <vector>

namespace rf::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Noise(std::size_t n, unsigned seed = 1) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

inline Bytes Words(std::size_t n, unsigned seed = 2) {
    static const char* WORDS[] = {"sword ", "monk ", "river ", "qi ", "temple ", "jade ", "wind ", "blade "};
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(n + 8);
    while (b.size() < n) {
        // The size is tested at each letter as well, so the last word is cut where needed and the
        // result holds exactly n bytes.
        for (const char* w = WORDS[rng() % 8]; *w && b.size() < n; ++w)
            b.push_back(static_cast<std::uint8_t>(*w));
    }
    return b;
}

}  // namespace rf::test
