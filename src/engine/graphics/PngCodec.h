#pragma once
// PNG in and out through libpng. Decoding gives RGBA32 (or RGB24 for pictures without alpha) with the
// bottom row first, as textures keep them.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/graphics/Texture.h"

namespace rf::engine {

class PngCodec {
  public:
    // The decoded texture, or null with the reason in error.
    static std::shared_ptr<Texture> Decode(std::span<const std::uint8_t> bytes, std::string& error);
    // PNG bytes of an uncompressed texture; empty with the reason in error.
    static std::vector<std::uint8_t> Encode(const Texture& texture, std::string& error);
};

}  // namespace rf::engine
