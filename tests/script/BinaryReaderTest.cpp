/*
 * Checks how a script reads binary data through a BinaryReader handed to a Lua function: decoding
 * of values, failed reads, string lengths and the reader's lifetime. Most tests define a global
 * Lua function `read` with Run, then call HandOver, which passes the reader in and closes it once
 * the call is over. The script leaves what it found in Lua globals, and the test reads those
 * afterwards, because the reader can no longer be read by then. The last test uses a reader
 * straight from C++ to check who keeps the bytes alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "script/BinaryReader.h"
#include "support/ScriptFixture.h"

namespace rf::script::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

class BinaryReaderTest : public ScriptFixture {
  protected:
    // Hands a reader over bytes to the global function `read`, closes it after, as the asset service does.
    std::shared_ptr<BinaryReader> HandOver(Bytes bytes) {
        // The script and the returned pointer share one reader, so closing it here also shuts a
        // handle the script kept. `read` must be defined before this is called.
        auto reader = std::make_shared<BinaryReader>(std::move(bytes));
        state->CallGlobal("read", reader);
        reader->Close();
        return reader;
    }
};

// The script must read in the order of the byte table, as each read starts where the last one
// stopped. The table holds 46 bytes, which is both the Length taken first and the Position at the
// end.
TEST_F(BinaryReaderTest, ReadsEachKindLittleEndian) {
    Bytes b = {
        0xFE,                                            // ReadByte 254
        0x02,                                            // ReadBoolean true
        0x00,                                            // ReadBoolean false
        0xFE, 0xFF,                                      // ReadInt16 -2
        0xFE, 0xFF,                                      // ReadUInt16 65534
        0x00, 0x00, 0x00, 0x80,                          // ReadInt32 -2147483648
        0xFF, 0xFF, 0xFF, 0xFF,                          // ReadUInt32 4294967295
        0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // ReadInt64 4096
        0x00, 0x00, 0xC0, 0x3F,                          // ReadSingle 1.5
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,  // ReadDouble -2.5
        0x06, 0xE6, 0xAD, 0xA6, 0xE4, 0xBF, 0xA0,        // ReadString: six UTF-8 bytes
        0x03, 0x09, 0x08, 0x07,                          // ReadByte, then ReadBytes(3)
    };
    Run(R"(
        function read(r)
            got = {r.Length, r:ReadByte(), r:ReadBoolean(), r:ReadBoolean(), r:ReadInt16(), r:ReadUInt16(),
                   r:ReadInt32(), r:ReadUInt32(), r:ReadInt64(), r:ReadSingle(), r:ReadDouble(), r:ReadString()}
            skip = r:ReadByte()
            local bytes = r:ReadBytes(3)
            tail = {bytes.Length, bytes[0], bytes[2], r.Position}
        end)");
    HandOver(b);
    EXPECT_EQ(Errors(), "");
    // table.concat rejects booleans, so the first 11 results become text here. The string in slot
    // 12 is compared on its own.
    Run("for i = 1, 11 do got[i] = tostring(got[i]) end");
    EXPECT_EQ(Eval<std::string>("table.concat(got, ',', 1, 11)"),
              std::to_string(b.size()) + ",254,true,false,-2,65534,-2147483648,4294967295,4096,1.5,-2.5");
    EXPECT_EQ(Eval<std::string>("got[12]"), "\xE6\xAD\xA6\xE4\xBF\xA0");
    // Byte arrays count from 0, so bytes[0] is 9 and bytes[2] is 7.
    EXPECT_EQ(Eval<std::string>("table.concat(tail, ',')"), "3,9,7," + std::to_string(b.size()));
}

TEST_F(BinaryReaderTest, ReadPastTheEndRaisesAndMovesNothing) {
    struct Case {
        const char* call;
        Bytes bytes;
    };
    const Case cases[] = {
        {"r:ReadByte()", {}},
        {"r:ReadInt16()", {1}},
        {"r:ReadUInt32()", {1, 2, 3}},
        {"r:ReadInt64()", {1, 2, 3, 4, 5, 6, 7}},
        {"r:ReadDouble()", {1, 2, 3, 4}},
        {"r:ReadString()", {5, 'a', 'b'}},  // length says 5, two bytes follow
        {"r:ReadString()", {0x80}},         // the length itself is cut
        {"r:ReadBytes(4)", {1, 2, 3}},
    };
    for (const auto& c : cases) {
        // pcall catches the error so the script can still record Position after the failed read.
        Run(std::string("function read(r) r:ReadByte() ok, err = pcall(function() return ") + c.call +
            " end) after = r.Position end");
        Bytes padded = {0x55};  // one byte the test reads first, so Position is not trivially 0
        padded.insert(padded.end(), c.bytes.begin(), c.bytes.end());
        HandOver(padded);
        EXPECT_FALSE(Eval<bool>("ok")) << c.call;
        EXPECT_NE(GlobalString("err").find("end of data"), std::string::npos)
            << c.call << ": " << GlobalString("err");
        // Only the padding byte counts as read. For {5, 'a', 'b'} the length byte is given back
        // too, although it was there to read.
        EXPECT_EQ(Eval<int>("after"), 1) << c.call;
    }
}

TEST_F(BinaryReaderTest, LongStringLengthsAndBadLengths) {
    // 200 bytes: the length takes two bytes (0xC8 0x01).
    Bytes b = {0xC8, 0x01};
    b.insert(b.end(), 200, 'x');
    Run("function read(r) s = r:ReadString() pos = r.Position end");
    HandOver(b);
    EXPECT_EQ(Eval<int>("#s"), 200);
    // Two length bytes plus the text: 0xC8 gives 72 in its low seven bits and 0x01 adds 1 * 128,
    // making 200.
    EXPECT_EQ(Eval<int>("pos"), 202);

    Run("function read(r) ok, err = pcall(function() return r:ReadString() end) end");
    // The fifth byte still has its top bit set, which asks for a sixth.
    HandOver({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01});  // more than five length bytes
    EXPECT_NE(GlobalString("err").find("bad 7-bit encoded string length"), std::string::npos)
        << GlobalString("err");
    Run("function read(r) ok, err = pcall(function() return r:ReadBytes(-1) end) end");
    HandOver({1});
    EXPECT_NE(GlobalString("err").find("must not be negative"), std::string::npos);
}

TEST_F(BinaryReaderTest, AReaderKeptPastItsCallbackIsClosed) {
    Run("function read(r) kept = r; n = r:ReadByte() end");
    // HandOver has closed the reader by the time it returns, while the Lua global `kept` still
    // refers to it.
    auto reader = HandOver({7, 8});
    EXPECT_EQ(Eval<int>("n"), 7);
    EXPECT_TRUE(reader->IsClosed());
    EXPECT_NE(ErrorOf("kept:ReadByte()").find("reader is closed"), std::string::npos)
        << ErrorOf("kept:ReadByte()");
    EXPECT_NE(ErrorOf("return kept.Position").find("reader is closed"), std::string::npos);
}

TEST_F(BinaryReaderTest, ReadsBytesOwnedByAnother) {
    auto owner = std::make_shared<Bytes>(Bytes{1, 0, 0, 0});
    BinaryReader reader(*owner, owner);
    std::weak_ptr<Bytes> watch = owner;
    // From here the reader holds the only strong reference, so Close must drop it for the watch to
    // expire.
    owner.reset();
    EXPECT_FALSE(watch.expired());  // the reader keeps its bytes alive
    EXPECT_EQ(reader.ReadInt32(), 1);
    reader.Close();
    EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace rf::script::test
