/*
 * Checks MD5 text output against known digests, then confirms that one-shot, piecewise and
 * whole-file hashing agree on the same 3 MiB of noise.
 */
#include "core/formats/Md5Text.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/Bytes.h"

namespace rf::core {
namespace {

TEST(Md5Text, KnownDigestsInBothCases) {
    EXPECT_EQ(Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(Md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Md5Hex("abc", false), "900150983cd24fb0d6963f7d28e17f72");
    // A digest byte below 16 keeps its leading zero.
    EXPECT_EQ(Md5Text::ToHex(test::Of({0x0A, 0x00, 0xFF}), true), "0A00FF");
}

TEST(Md5Text, PiecesAndFilesGiveTheSameText) {
    auto bytes = test::Noise(3 << 20);
    const auto whole = Md5Hex(bytes);
    Md5Text md5;
    // The 3145728 bytes do not divide evenly by 100000, so the last of the 32 updates carries only
    // 45728 bytes.
    for (std::size_t off = 0; off < bytes.size(); off += 100000) {
        md5.Update(std::span<const std::uint8_t>(bytes).subspan(
            off, std::min<std::size_t>(100000, bytes.size() - off)));
    }
    EXPECT_EQ(md5.Final(), whole);
    EXPECT_EQ(md5.Final(), "D41D8CD98F00B204E9800998ECF8427E");  // starts over

    auto path = std::filesystem::temp_directory_path() / ("md5text_" + std::to_string(::getpid()));
    // The temporary stream closes at the end of this statement, so the data is flushed before
    // OfFile opens the path.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(Md5Text::OfFile(path), whole);
    std::filesystem::remove(path);
    // The file is gone by now, which makes this the missing-file case.
    EXPECT_THROW(Md5Text::OfFile(path), std::system_error);
}

}  // namespace
}  // namespace rf::core
