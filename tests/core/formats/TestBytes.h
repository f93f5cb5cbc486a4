/*
 * Builds byte vectors for tests, either generated from a seeded engine, so that a failing run can
 * be repeated with identical data, or spelled out and joined by hand.
 */
#pragma once
// Byte helpers shared by the format tests.
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace rf::core::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes RandomBytes(std::size_t n, unsigned seed = 1) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// Compressible but not trivial: words from a small vocabulary.
inline Bytes TextBytes(std::size_t n, unsigned seed = 2) {
    static const char* WORDS[] = {"sword ", "monk ", "river ", "qi ", "temple ", "jade ", "wind ", "blade "};
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(n + 8);
    while (b.size() < n) {
        // The inner loop stops at n, so the last word may be cut short to give the exact size.
        const char* w = WORDS[rng() % 8];
        while (*w && b.size() < n) b.push_back(static_cast<std::uint8_t>(*w++));
    }
    return b;
}

// Taking ints spares callers a cast for literals such as 0xFF.
inline Bytes Of(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

// The first argument is a copy, so the caller's vector stays unchanged.
inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace rf::core::test
