#pragma once
// The JSON bundle container of the package and resource lists: {"version": "...", "bundles": {NAME:
// RECORD}} with records {"name", "path", "crc", "size", "late", "assets", "dependencies"}. Keys are
// matched without regard to case; bundles are kept in name order.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf::core {

struct BundleInfo {
    std::string name;
    std::string path;
    std::int64_t crc = 0;
    std::int64_t size = 0;
    bool late = false;
    std::vector<std::string> assets;
    std::vector<std::string> dependencies;

    bool operator==(const BundleInfo&) const = default;
};

struct BundleContainer {
    std::string version;
    std::map<std::string, BundleInfo> bundles;

    // Reads a container; an optional UTF-8 byte order mark is skipped. Empty text reads as no list
    // (nullopt without an error); text that is not a container gives nullopt and the reason in error.
    static std::optional<BundleContainer> Parse(std::string_view text, std::string* error = nullptr);
    // Indented JSON (two spaces), members in record order, bundles in name order; withBom puts the
    // UTF-8 byte order mark first.
    std::string Write(bool withBom) const;
    // The crc of a served file: the first 8 bytes of its MD5 read as a signed little-endian integer.
    static std::int64_t CrcOf(std::string_view bytes);

    bool operator==(const BundleContainer&) const = default;
};

}  // namespace rf::core
