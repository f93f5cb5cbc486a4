/*
 * Converts between PNG or JPEG files and RGBA pixels of four bytes each, with rows stored top or
 * bottom first as the caller asks. Decode picks the decoder from the file's leading bytes, and
 * both decoders check the image's sides before they allocate pixels. PNG goes through libpng's
 * simplified API, which returns failures; libjpeg reports them through a callback, so DecodeJpeg
 * relies on setjmp and longjmp. Either way the caller gets a std::runtime_error.
 */
#include "engine/assets/ImageCodec.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace rf::engine {
namespace {

constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void FlipRows(DecodedImage& image) {
    const std::size_t row = std::size_t{image.width} * 4;
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside in and stops at the middle: with 5 rows, 0 and 4 then 1 and 3
    // change places, and row 2 stays.
    for (std::uint32_t y = 0; y < image.height / 2; ++y) {
        std::uint8_t* a = image.rgba.data() + y * row;
        std::uint8_t* b = image.rgba.data() + (image.height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

void CheckSides(const char* kind, std::uint32_t w, std::uint32_t h, std::uint32_t maxSide) {
    if (w == 0 || h == 0 || w > maxSide || h > maxSide) {
        throw std::runtime_error(std::string(kind) + ": image of " + std::to_string(w) + "x" +
                                 std::to_string(h) + " is empty or above " + std::to_string(maxSide) +
                                 " pixels a side");
    }
}

// libjpeg reports errors through a callback that must not return; it jumps back to the decode.
struct JpegError {
    // Must stay the first member: JpegFail gets a pointer to mgr and casts it to the whole
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The text is written into JpegError, which lives in DecodeJpeg's frame, so it is still there
// after the jump.
void JpegFail(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    (*info->err->format_message)(info, err->message);
    std::longjmp(err->jump, 1);
}

}  // namespace

ImageCodec::EKind ImageCodec::Sniff(std::span<const std::uint8_t> file) {
    // The size tests come before the bytes are touched, so an empty or very short file is Unknown
    // and is not read past its end.
    if (file.size() >= 8 && std::memcmp(file.data(), PNG_SIGNATURE, 8) == 0) return EKind::Png;
    if (file.size() >= 3 && file[0] == 0xFF && file[1] == 0xD8 && file[2] == 0xFF) return EKind::Jpeg;
    return EKind::Unknown;
}

DecodedImage ImageCodec::DecodePng(std::span<const std::uint8_t> file, bool bottomUp, std::uint32_t maxSide) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size()))
        throw std::runtime_error(std::string("PNG: ") + png.message);
    DecodedImage out;
    out.width = png.width;
    out.height = png.height;
    try {
        CheckSides("PNG", png.width, png.height, maxSide);
    } catch (...) {
        // libpng holds its read state from the begin call until finish or free, so leaving early
        // has to free it.
        png_image_free(&png);
        throw;
    }
    png.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(png));
    // A negative stride has libpng fill the buffer bottom row first, so no flip is needed after.
    const auto stride = static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(png));
    if (!png_image_finish_read(&png, nullptr, out.rgba.data(), bottomUp ? -stride : stride, nullptr)) {
        std::string message = png.message;
        png_image_free(&png);
        throw std::runtime_error("PNG: " + message);
    }
    return out;
}

DecodedImage ImageCodec::DecodeJpeg(std::span<const std::uint8_t> file, bool bottomUp,
                                    std::uint32_t maxSide) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.output_message = [](j_common_ptr) {};  // warnings stay quiet
    // Everything that must be released after a jump lives outside this frame's automatic variables.
    auto* out = new DecodedImage();
    // Returns 0 at first and 1 when JpegFail or the size check below jumps back. The out pointer
    // is set before this call and not changed after it, so its value is still defined here.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        delete out;
        throw std::runtime_error(std::string("JPEG: ") + err.message);
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > maxSide ||
        info.image_height > maxSide) {
        // Uses the same exit as libjpeg's own errors, so the cleanup is written once. The check
        // precedes jpeg_start_decompress and the pixel buffer, so an oversized image costs
        // neither.
        std::snprintf(err.message, sizeof err.message, "image of %ux%u is empty or above %u pixels a side",
                      info.image_width, info.image_height, maxSide);
        std::longjmp(err.jump, 1);
    }
    // Has the library write four bytes a pixel with opaque alpha, which JPEG itself does not
    // store, so the rows match the PNG layout.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    out->width = info.output_width;
    out->height = info.output_height;
    out->rgba.resize(std::size_t{out->width} * out->height * 4);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out->rgba.data() + std::size_t{info.output_scanline} * out->width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // The pixels move into an ordinary local, and the library state and out are released, before
    // FlipRows allocates its row buffer.
    DecodedImage result = std::move(*out);
    delete out;
    if (bottomUp) FlipRows(result);
    return result;
}

DecodedImage ImageCodec::Decode(std::span<const std::uint8_t> file, bool bottomUp, std::uint32_t maxSide) {
    switch (Sniff(file)) {
        case EKind::Png:
            return DecodePng(file, bottomUp, maxSide);
        case EKind::Jpeg:
            return DecodeJpeg(file, bottomUp, maxSide);
        default:
            throw std::runtime_error("not a PNG or JPEG file");
    }
}

// The caller must supply width * height * 4 bytes in rgba, as libpng gets just the pointer and the
// stride.
std::vector<std::uint8_t> ImageCodec::EncodePng(const DecodedImage& image, bool bottomUp) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    const auto stride = static_cast<png_int_32>(image.width * 4);
    png_alloc_size_t size = 0;
    const void* rows = image.rgba.data();
    // A negative stride tells libpng the buffer holds the bottom row first.
    const png_int_32 rowStride = bottomUp ? -stride : stride;
    // With no output buffer this call only works out how many bytes are needed; the second call
    // writes them.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, rows, rowStride, nullptr))
        throw std::runtime_error(std::string("PNG: ") + png.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, rows, rowStride, nullptr))
        throw std::runtime_error(std::string("PNG: ") + png.message);
    // The second call sets size to the bytes really written, so the vector is cut to that.
    out.resize(size);
    return out;
}

}  // namespace rf::engine
