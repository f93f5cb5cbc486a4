#pragma once
// The bytes of an atlas table asset: two parallel lists, entry i saying that the sprite asset at
// spritePaths[i] belongs to the atlas atlasNames[i]. Little-endian: u32 count, then per entry u16
// length and atlas name, u16 length and sprite path.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rf::core {

class AtlasTable {
  public:
    std::vector<std::string> atlasNames;
    std::vector<std::string> spritePaths;

    // Throws FormatError for bytes that end early, carry stray bytes or hold an empty name.
    static AtlasTable Parse(std::span<const std::uint8_t> bytes);
    // Throws FormatError when the lists differ in length or a name is empty or too long.
    std::vector<std::uint8_t> Serialize() const;
};

}  // namespace rf::core
