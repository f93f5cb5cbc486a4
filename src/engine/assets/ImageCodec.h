#pragma once
// PNG and JPEG files to 8-bit RGBA pixels and back (PNG only), through libpng and libjpeg-turbo.
// Textures hold their rows bottom row first (y up, as the canvas), so decoding flips the files'
// top-first rows unless asked not to.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rf::engine {

struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

class ImageCodec {
  public:
    enum class EKind : unsigned char { Unknown, Png, Jpeg };

    // By the file's signature.
    static EKind Sniff(std::span<const std::uint8_t> file);
    // Throws std::runtime_error with libpng's or libjpeg's complaint ("PNG: ..." / "JPEG: ...") for a
    // file that does not decode, or whose sides exceed maxSide.
    static DecodedImage DecodePng(std::span<const std::uint8_t> file, bool bottomUp = true,
                                  std::uint32_t maxSide = 16384);
    static DecodedImage DecodeJpeg(std::span<const std::uint8_t> file, bool bottomUp = true,
                                   std::uint32_t maxSide = 16384);
    // Either, by signature; throws for anything else.
    static DecodedImage Decode(std::span<const std::uint8_t> file, bool bottomUp = true,
                               std::uint32_t maxSide = 16384);
    // An 8-bit RGBA PNG of the pixels (rows given bottom first when bottomUp).
    static std::vector<std::uint8_t> EncodePng(const DecodedImage& image, bool bottomUp = true);
};

}  // namespace rf::engine
