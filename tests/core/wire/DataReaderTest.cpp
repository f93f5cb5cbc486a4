/*
 * Pins the byte layout of the wire encoding, the reader that decodes it and the stream beneath
 * both. Integers are little-endian, while floats are written high byte first. The reader tests lay
 * out bytes by hand, wrap them in a fixed stream and check the stream's own Position and
 * Remaining, since the reader advances the stream it was given. Data that runs short leads either
 * to a default value or to a WireError, depending on the read.
 */
#include "core/wire/DataReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/wire/DataEncoding.h"
#include "core/wire/WireError.h"

namespace rf::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

ByteStream Over(Bytes b) {
    return ByteStream::Fixed(b);
}

TEST(DataEncoding, MixedByteOrders) {
    ByteStream s;
    std::uint8_t tmp[8];
    DataEncoding::PutUInt16(tmp, 1);
    s.Write(tmp, 2);
    DataEncoding::PutUInt32(tmp, static_cast<std::uint32_t>(-2));
    s.Write(tmp, 4);
    DataEncoding::PutFloat(tmp, 1.0f);
    s.Write(tmp, 4);
    EXPECT_EQ(Bytes(s.Bytes().begin(), s.Bytes().end()),
              (Bytes{0x01, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0x3F, 0x80, 0x00, 0x00}));

    DataEncoding::PutDouble(tmp, 1.0);
    EXPECT_EQ(Bytes(tmp, tmp + 8), (Bytes{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    // Read back as it stands: a subnormal, not 1.0.
    const double back = DataEncoding::GetDouble(tmp);
    EXPECT_EQ(std::fpclassify(back), FP_SUBNORMAL);
    // The stored bytes 3F F0 and six zeros are taken low byte first, giving the bit pattern
    // 0xF03F. That is 61503 steps of the smallest subnormal, about 4.94e-324, hence 3.03865e-319.
    EXPECT_NEAR(back, 3.03865e-319, 1e-323);
    EXPECT_EQ(DataEncoding::GetFloat(Bytes{0x3F, 0x80, 0, 0}.data()), 1.0f);
}

TEST(DataEncoding, Big5TextBothWays) {
    const std::string text = "遊戲版本 1.5";
    const std::string big5 = DataEncoding::EncodeText(text);
    EXPECT_EQ(big5.size(), 8u + 4u);                        // two bytes per character, ASCII as is
    EXPECT_EQ(static_cast<unsigned char>(big5[0]), 0xB9u);  // 遊 is B9 43 in Big5
    EXPECT_EQ(static_cast<unsigned char>(big5[1]), 0x43u);
    EXPECT_EQ(DataEncoding::DecodeText(big5), text);
    EXPECT_EQ(DataEncoding::EncodeText("plain"), "plain");
}

TEST(DataReader, ReadsInOrderAndCountsWhatIsLeft) {
    // One value per read below: 1 + 1 + 2 + 4 + 4 + 8 bytes, then a 4-byte float, 24 in all. That
    // is why 4 remain before ReadFloat.
    Bytes b = {1, 0xFF, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 8; ++i) b.push_back(0xFF);
    b.insert(b.end(), {0x3F, 0x80, 0, 0});
    ByteStream s = Over(b);
    DataReader r(s);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_EQ(r.ReadByte(), 0xFF);
    EXPECT_EQ(r.ReadUInt16(), 0x1234);
    EXPECT_EQ(r.ReadUInt32(), 0x12345678u);
    EXPECT_EQ(r.ReadInt32(), -2);
    EXPECT_EQ(r.ReadInt64(), -1);
    EXPECT_EQ(s.Remaining(), 4u);
    EXPECT_EQ(r.ReadFloat(), 1.0f);
    EXPECT_EQ(s.Remaining(), 0u);
}

TEST(DataReader, ShortDataGivesTheShortValueAndConsumesNothing) {
    ByteStream s = Over(Bytes(7, 0xAB));
    DataReader r(s);
    // Each seek leaves one byte too few for the widest read after it: 0 left for 1, 1 for 2, 3 for
    // 4 and 7 for 8.
    s.Seek(7);
    EXPECT_FALSE(r.ReadBoolean());
    EXPECT_EQ(r.ReadByte(), 0);
    s.Seek(6);
    EXPECT_EQ(r.ReadUInt16(), 0);
    s.Seek(4);
    EXPECT_EQ(r.ReadUInt32(), 0u);
    EXPECT_EQ(r.ReadInt32(), 0);
    s.Seek(0);
    EXPECT_EQ(r.ReadInt64(), 0);
    EXPECT_EQ(r.ReadDouble(), 0.0);
    EXPECT_EQ(r.ReadString(8), "");
    EXPECT_FALSE(r.ReadBytes(8).has_value());
    EXPECT_EQ(s.Position(), 0u);
    // Zero counts read nothing and succeed.
    EXPECT_EQ(r.ReadString(0), "");
    ASSERT_TRUE(r.ReadBytes(0).has_value());
    EXPECT_TRUE(r.ReadBytes(0)->empty());
    EXPECT_EQ(s.Position(), 0u);
}

TEST(DataReader, ErrorsForFloatAndBufferOnShortDataAndNegativeCounts) {
    ByteStream s = Over({1, 2, 3});
    DataReader r(s);
    EXPECT_THROW(r.ReadFloat(), WireError);
    // The three bytes cannot even hold the 4-byte count that precedes a buffer's content.
    EXPECT_THROW(r.ReadBuffer(), WireError);
    EXPECT_THROW(r.ReadString(-1), WireError);
    EXPECT_THROW(r.ReadBytes(-1), WireError);
    EXPECT_EQ(s.Position(), 0u);

    // A count larger than what follows, and a negative count.
    ByteStream t = Over({5, 0, 0, 0, 'a', 'b'});
    // The count says 5 but only two bytes follow it.
    EXPECT_THROW(DataReader(t).ReadBuffer(), WireError);
    ByteStream u = Over({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_THROW(DataReader(u).ReadBuffer(), WireError);
    ByteStream v = Over({2, 0, 0, 0, 'h', 'i', '!'});
    EXPECT_EQ(DataReader(v).ReadBuffer(), "hi");
    EXPECT_EQ(v.Remaining(), 1u);
}

TEST(ByteStream, SeekOverwritesAndFixedStreamsRefuseToGrow) {
    ByteStream s;
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    s.Write(abc, 3);
    s.Seek(0);
    s.Write(abc + 2, 1);
    EXPECT_EQ(std::string(s.Bytes().begin(), s.Bytes().end()), "cbc");
    // The position was 1 after the overwrite, so truncating must pull it back inside the new
    // length.
    s.SetLength(0);
    EXPECT_EQ(s.Position(), 0u);

    ByteStream f = ByteStream::Fixed(std::span<const std::uint8_t>(abc, 3));
    f.Seek(1);
    f.Write(abc, 2);  // within its bytes: fine
    // The position is already 3, the end, so one more byte would need a length of 4.
    EXPECT_THROW(f.Write(abc, 1), WireError);
}

}  // namespace
}  // namespace rf::core
