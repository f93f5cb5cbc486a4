#pragma once
// Byte helpers shared by every layer's tests: seeded noise, compressible words, literal bytes, and
// whole-file reads and writes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace rf::test {

using Bytes = std::vector<std::uint8_t>;

// Incompressible: the same bytes for the same seed.
inline Bytes Noise(std::size_t n, unsigned seed = 1) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// Compressible but not trivial: words from a small vocabulary.
inline Bytes Words(std::size_t n, unsigned seed = 2) {
    static const char* WORDS[] = {"sword ", "monk ", "river ", "qi ", "temple ", "jade ", "wind ", "blade "};
    std::mt19937 rng(seed);
    Bytes b;
    b.reserve(n + 8);
    while (b.size() < n) {
        for (const char* w = WORDS[rng() % 8]; *w && b.size() < n; ++w)
            b.push_back(static_cast<std::uint8_t>(*w));
    }
    return b;
}

inline Bytes Of(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

inline Bytes Of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFile(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace rf::test
