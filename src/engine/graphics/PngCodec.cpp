/*
 * Converts between PNG bytes and textures with libpng's simplified API, whose calls share a
 * png_image as their state. Decode reads the header, picks the output format and then reads the
 * pixels; Encode expands the texture to RGBA, asks for the size and then writes. Both pass a
 * negative stride to flip between the file's top-first rows and the texture's bottom-first ones.
 */
#include "engine/graphics/PngCodec.h"

#include <png.h>

#include <cstring>

namespace rf::engine {

std::shared_ptr<Texture> PngCodec::Decode(std::span<const std::uint8_t> bytes, std::string& error) {
    png_image image;
    // libpng requires the structure zeroed, with the version set, before the first call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = image.message;
        return nullptr;
    }
    // Palette pictures are decoded with alpha whether or not they use it.
    bool alpha =
        (image.format & PNG_FORMAT_FLAG_ALPHA) != 0 || (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    // Must come before the size and stride macros, which work from the format: a picture 10 pixels
    // wide has rows of 30 bytes as RGB and 40 as RGBA.
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    auto texture = std::make_shared<Texture>(static_cast<int>(image.width), static_cast<int>(image.height),
                                             alpha ? ETextureFormat::RGBA32 : ETextureFormat::RGB24);
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A negative stride writes the last row first: bottom-up, as textures keep their rows.
    auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), stride, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return nullptr;
    }
    if (!texture->LoadRawTextureData(pixels)) {
        error = "decoded size does not match the picture";
        return nullptr;
    }
    return texture;
}

std::vector<std::uint8_t> PngCodec::Encode(const Texture& texture, std::string& error) {
    std::vector<std::uint8_t> rgba;
    if (!texture.DecodeToRGBA(rgba) || texture.width() == 0 || texture.height() == 0) {
        error = std::string("cannot write a ") + Texture::FormatName(texture.format()) + " texture as PNG";
        return {};
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.width());
    image.height = static_cast<png_uint_32>(texture.height());
    image.format = PNG_FORMAT_RGBA;
    auto stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    png_alloc_size_t size = 0;
    // With a null buffer libpng stores no picture and only reports the bytes needed in size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), stride, nullptr)) {
        error = image.message;
        return {};
    }
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), stride, nullptr)) {
        error = image.message;
        return {};
    }
    // The second call sets size to the bytes really written.
    out.resize(size);
    return out;
}

}  // namespace rf::engine
