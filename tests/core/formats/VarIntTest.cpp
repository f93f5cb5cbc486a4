/*
 * Checks the variable-length integer coding in both directions: each sample is encoded, measured
 * and decoded against the same expected bytes. Inputs that end early or exceed 64 bits must yield
 * distinct statuses.
 */
#include "core/formats/VarInt.h"

#include <gtest/gtest.h>

#include "support/Bytes.h"

namespace rf::core {
namespace {

using test::Bytes;
using test::Of;

TEST(VarInt, EncodesLowGroupFirstWithContinuationBits) {
    struct Case {
        std::uint64_t value;
        Bytes bytes;
    };
    // For 300 the low seven bits are 0x2C, which become 0xAC with the continuation bit, and 300 >>
    // 7 leaves 0x02. UINT64_MAX fills nine groups of seven bits and leaves one bit for a tenth
    // byte.
    const Case cases[] = {
        {0, Of({0x00})},
        {3, Of({0x03})},
        {127, Of({0x7F})},
        {128, Of({0x80, 0x01})},
        {300, Of({0xAC, 0x02})},
        {1048576, Of({0x80, 0x80, 0x40})},
        {UINT64_MAX, Of({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
    };
    for (const auto& c : cases) {
        std::uint8_t out[VarInt::MAX_BYTES];
        std::size_t n = VarInt::Encode(c.value, out);
        EXPECT_EQ(Bytes(out, out + n), c.bytes) << c.value;
        EXPECT_EQ(VarInt::EncodedSize(c.value), n);
        auto r = VarInt::Decode(c.bytes);
        ASSERT_EQ(r.status, VarInt::EStatus::Ok) << c.value;
        EXPECT_EQ(r.value, c.value);
        EXPECT_EQ(r.used, c.bytes.size());
    }
}

TEST(VarInt, ReportsTruncatedAndOverlongValues) {
    EXPECT_EQ(VarInt::Decode(Bytes{}).status, VarInt::EStatus::Truncated);
    // Both bytes have the continuation bit set, so the value still expects another byte.
    EXPECT_EQ(VarInt::Decode(Of({0x80, 0x80})).status, VarInt::EStatus::Truncated);
    // Eleven bytes, and a tenth byte carrying more than the 64th bit.
    EXPECT_EQ(VarInt::Decode(Bytes(11, 0x80)).status, VarInt::EStatus::Overlong);
    EXPECT_EQ(VarInt::Decode(Of({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02})).status,
              VarInt::EStatus::Overlong);
    // Bytes after the value are not consumed.
    auto r = VarInt::Decode(Of({0x05, 0x99}));
    // The count of used bytes tells a caller where the next field begins.
    EXPECT_EQ(r.used, 1u);
    EXPECT_EQ(r.value, 5u);
}

}  // namespace
}  // namespace rf::core
