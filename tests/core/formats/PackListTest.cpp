// Pack lists, the local pack record and the bundle container: the forms the update reads.
#include <gtest/gtest.h>

#include "core/formats/BundleList.h"
#include "core/formats/PackList.h"

namespace rf::core {
namespace {

TEST(PackList, LinesFieldsAndTheirFaults) {
    struct Case {
        std::string line;
        EPackListKind kind;
        PackLine::EStatus status;
        std::string name, md5;
        std::int32_t size, packed;
    };
    // A trailing carriage return is dropped, and spaces are trimmed around the MD5 and the numbers
    // but kept in the name. An image line needs its packed size, so "a|M|5" is Short although the
    // same three fields suffice for a data line. 3000000000 exceeds the int32 maximum of
    // 2147483647 and therefore counts as BadNumber, just like "five".
    std::vector<Case> cases = {
        {"Lua/a.lua|ABC\r", EPackListKind::Script, PackLine::EStatus::Ok, "Lua/a.lua", "ABC", 0, 0},
        {"Data/x.txt| ABC |12\r|extra", EPackListKind::Data, PackLine::EStatus::Ok, "Data/x.txt", "ABC", 12,
         0},
        {"Jma/a.jmxa|M|100| 40\r", EPackListKind::Image, PackLine::EStatus::Ok, "Jma/a.jmxa", "M", 100, 40},
        {"", EPackListKind::Script, PackLine::EStatus::Empty, "", "", 0, 0},
        {"only-a-name", EPackListKind::Script, PackLine::EStatus::Short, "only-a-name", "", 0, 0},
        {"a|M|5", EPackListKind::Image, PackLine::EStatus::Short, "a", "", 0, 0},
        {"a|M|five", EPackListKind::Data, PackLine::EStatus::BadNumber, "a", "M", 0, 0},
        {"a|M|3000000000", EPackListKind::Data, PackLine::EStatus::BadNumber, "a", "M", 0, 0},
        {" spaced |M", EPackListKind::Script, PackLine::EStatus::Ok, " spaced ", "M", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PackLine got = PackList::ParseLine(c.line, c.kind);
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.name, c.name);
        // For a line that fails, only the status and the name are compared; the other columns in
        // those rows are placeholders.
        if (c.status != PackLine::EStatus::Ok) continue;
        EXPECT_EQ(got.md5, c.md5);
        EXPECT_EQ(got.size, c.size);
        EXPECT_EQ(got.packedSize, c.packed);
    }
    // A body ending in "\n" has one more, empty line.
    EXPECT_EQ(PackList::SplitLines("a|1\n\nb|2\n").size(), 4u);
    // The values follow the field order status, name, MD5, size, packed size, so 9 is what must
    // come back as packedSize after the round trip below.
    std::vector<PackLine> lines = {{PackLine::EStatus::Ok, "x", "M", 3, 9}};
    EXPECT_EQ(PackList::Format(lines, EPackListKind::Image), "x|M|3|9\n");
    EXPECT_EQ(
        PackList::Parse(PackList::Format(lines, EPackListKind::Image), EPackListKind::Image)[0].packedSize,
        9);
}

TEST(PackRecord, LaterLinesWinAndDuplicatesAreSeen) {
    // Five lines leave two entries: the empty name and the line without a separator are passed
    // over, and the second "a" replaces the value 1 with 3.
    PackRecord record = PackRecord::Parse("a|1\n|skipped\nnofields\nb|2\na|3\n");
    ASSERT_EQ(record.Entries().size(), 2u);
    EXPECT_TRUE(record.HadDuplicates());
    EXPECT_EQ(*record.Find("a"), "3");
    EXPECT_EQ(record.Find("nofields"), nullptr);
    EXPECT_EQ(record.Format(), "a|3\nb|2\n");
    EXPECT_FALSE(PackRecord::Parse("a|1\nb|2\n").HadDuplicates());
}

TEST(BundleContainer, ReadsAnyKeyCaseWritesInOrderAndRoundTrips) {
    // The input mixes a byte order mark, keys in differing case, a negative CRC and a bundle "a"
    // that gives only two fields, none of which may make parsing fail.
    auto read = BundleContainer::Parse(
        "\xEF\xBB\xBF{\"Version\":\"v3\",\"BUNDLES\":{\"b\":{\"Name\":\"b\",\"CRC\":-5,\"size\":7,"
        "\"late\":true,\"assets\":[\"UI/x.prefab\"],\"dependencies\":[]},\"a\":{\"name\":\"a\",\"crc\":1}}}");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, "v3");
    ASSERT_EQ(read->bundles.size(), 2u);
    // Bundles are walked in key order, so "a" comes first although the input lists "b" before it.
    EXPECT_EQ(read->bundles.begin()->first, "a");
    EXPECT_EQ(read->bundles["b"].crc, -5);
    EXPECT_TRUE(read->bundles["b"].late);
    std::string text = read->Write(true);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test on the byte order mark, the indentation and the key order.
    EXPECT_EQ(text.rfind(
                  "\xEF\xBB\xBF{\n  \"version\": \"v3\",\n  \"bundles\": {\n    \"a\": {\n      \"name\"", 0),
              0u);
    // Compares the whole parsed result, so a field lost in writing would show up here.
    EXPECT_EQ(BundleContainer::Parse(text), read);
    EXPECT_FALSE(BundleContainer::Parse(""));
    std::string error;
    // A string where a number belongs fails the parse, and the message has to name the offending
    // key.
    EXPECT_FALSE(BundleContainer::Parse("{\"bundles\":{\"a\":{\"crc\":\"x\"}}}", &error));
    EXPECT_NE(error.find("crc"), std::string::npos);
    EXPECT_FALSE(BundleContainer::Parse("[1,2", &error));
    // The crc is the first eight bytes of the MD5, little-endian: MD5("") = D41D8CD98F00B204...
    EXPECT_EQ(BundleContainer::CrcOf(""), static_cast<std::int64_t>(0x04B2008FD98C1DD4ull));
}

}  // namespace
}  // namespace rf::core
