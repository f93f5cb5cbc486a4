/*
 * Checks that the MD5 helper gives upper-case hex digits, and the same digest for a string as for
 * a vector of the same bytes.
 */
#include "client/formats/ExtensionUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace rf {
namespace {

TEST(ExtensionUtil, Md5IsUpperCaseHex) {
    EXPECT_EQ(ExtensionUtil::MD5(std::vector<std::uint8_t>{}), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(ExtensionUtil::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(ExtensionUtil::MD5(std::vector<std::uint8_t>{'a', 'b', 'c'}),
              "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
}  // namespace rf
