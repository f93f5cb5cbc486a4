// DataBuffer through its script face: the byte orders, the short-data values, the kinds' errors.
#include "client/net/DataBuffer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "client/bridge/bind.h"
#include "client/faces/bind.h"
#include "client/net/bind.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

// Drives DataBuffer from Lua and compares exact bytes, so the layouts are pinned by literal hex
// strings. New() gives a writing buffer, New(bytes) a reading one and New(path, flag) a file one;
// what a call does depends on that kind. SetUp binds the faces before defining the Lua global hex,
// which takes a string or a byte array and leaves a space after each byte.
class DataBufferFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        FaceFixture::SetUp();
        Bind({&faces::RegisterAll, &RegisterBridgeBindings, &RegisterNetBindings});
        Run(R"(
            function hex(s)
                if type(s) ~= "string" then s = s:ToString() end
                return (s:gsub(".", function(c) return string.format("%02X ", c:byte()) end))
            end
        )");
    }
};

// Integers are little-endian, but WriteFloat and WriteDouble are big-endian while ReadDouble is
// little-endian. So 1.0 goes out as 3F F0 and six zeros and comes back as bit pattern 0xF03F,
// 61503 times the smallest subnormal. ReadInt64 gives strings, which keeps -9007199254740993 exact
// where a double would round it. WriteBuffer puts a four-byte length first; WriteBytes and
// WriteString do not, so their reads need a byte count.
TEST_F(DataBufferFace, WritesInMixedByteOrders) {
    Run(R"(
        local b = DataBuffer.New()
        b:WriteUInt16(1) b:WriteInt32(-2) b:WriteFloat(1.0)
        assert(hex(b:ToBytes()) == "01 00 FE FF FF FF 3F 80 00 00 ", hex(b:ToBytes()))
        assert(b.length == 0)
        local d = DataBuffer.New(nil)
        d:WriteDouble(1.0)
        assert(hex(d:ToBytes()) == "3F F0 00 00 00 00 00 00 ")
        -- Read back as it stands: a subnormal, not 1.0.
        local r = DataBuffer.New(d:ToBytes())
        local v = r:ReadDouble()
        assert(v > 3.0386e-319 and v < 3.0387e-319, v)
        local w = DataBuffer.New()
        w:WriteBoolean(true) w:WriteByte(255) w:WriteUInt32(4294967295) w:WriteInt64("-9007199254740993")
        w:WriteInt64(5) w:WriteBytes("xy") w:WriteBuffer("abc") w:WriteString("武林")
        assert(hex(w:ToBytes()) ==
            "01 FF FF FF FF FF FF FF FF FF FF FF DF FF 05 00 00 00 00 00 00 00 78 79 03 00 00 00 61 62 63 AA 5A AA 4C ",
            hex(w:ToBytes()))
        local back = DataBuffer.New(w:ToBytes())
        assert(back:ReadBoolean() == true and back:ReadByte() == 255 and back:ReadUInt32() == 4294967295)
        assert(back:ReadInt64() == "-9007199254740993" and back:ReadInt64() == "5")
        local xy = back:ReadBytes(2)
        assert(xy.Length == 2 and xy:ToString() == "xy")
        assert(back:ReadBuffer() == "abc" and back:ReadString(4) == "武林" and back.length == 0)
    )");
}

// A zero result does not prove that a zero was read: callers tell a short read by length, the
// bytes still left. Seven bytes are too few for ReadInt64, so it gives "0" and length stays 7.
TEST_F(DataBufferFace, ShortReadsGiveTheirValuesAndConsumeNothing) {
    Run(R"(
        local all = DataBuffer.New("\255\255\255\255\255\255\255\255")
        assert(all:ReadInt64() == "-1")
        local seven = DataBuffer.New("1234567")
        assert(seven:ReadInt64() == "0" and seven.length == 7)
        assert(seven:ReadDouble() == 0 and seven.length == 7)
        assert(seven:ReadBytes(8) == nil and seven.length == 7)
        assert(seven:ReadString(0) == "" and seven.length == 7)
        local four = DataBuffer.New("abcd")
        assert(four:ReadString(5) == "" and four.length == 4)
        assert(four:ReadUInt32() == 0x64636261 and four.length == 0)
        assert(four:ReadBoolean() == false and four:ReadByte() == 0 and four:ReadUInt16() == 0 and four:ReadInt32() == 0)
        local ten = DataBuffer.New("0123456789")
        ten:ReadInt32()
        assert(ten.length == 6)
    )");
}

// The reader shows the rule best: after two of the three bytes are read, Seek(3) leaves length at
// 1, not 0.
TEST_F(DataBufferFace, SeekOverwritesAndIgnoresTheEnd) {
    Run(R"(
        local b = DataBuffer.New()
        b:WriteBytes("hello")
        b:Seek(5)  -- the end: nothing happens
        b:WriteBytes("!")
        b:Seek(0)
        b:WriteBytes("J")
        assert(b:ToBytes():ToString() == "Jello!")
        local r = DataBuffer.New("abc")
        r:ReadByte() r:ReadByte()
        r:Seek(3)
        assert(r.length == 1)
        r:Seek(0)
        assert(r.length == 3)
        b:Clear()
        assert(b:ToBytes().Length == 0)
    )");
}

// ReadFloat and ReadBuffer raise on short data; the ReadBuffer case declares five bytes and holds
// two. On a writing buffer the length check comes first: after Seek(0) four bytes lie ahead and
// the missing reader is an error, but at the end the read just gives 0.
TEST_F(DataBufferFace, ErrorsForWhatTheKindLacks) {
    struct Case {
        const char* code;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{
             {"DataBuffer.New('ab'):ReadFloat()", "Unable to read beyond the end of the stream."},
             {"DataBuffer.New('\\5\\0\\0\\0ab'):ReadBuffer()",
              "Unable to read beyond the end of the stream."},
             {"DataBuffer.New('ab'):ReadString(-1)", "count of 0 or more"},
             {"DataBuffer.New('ab'):ReadBytes(-1)", "count of 0 or more"},
             {"DataBuffer.New('ab'):WriteByte(1)", "a reading buffer cannot be written"},
             {"local b = DataBuffer.New() b:Close() b:WriteByte(1)", "the buffer was closed"},
             {"local b = DataBuffer.New() b:Close() return b.length", "the buffer was closed"},
             {"local b = DataBuffer.New() b:WriteInt32(7) b:Seek(0) b:ReadInt32()",
              "a writing buffer has no reader"},
             {"DataBuffer.New(1, 2, 3)", "New"},
         }) {
        const std::string err = ErrorOf(c.code);
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.code << "\n  gave: " << err;
    }
    // A read on a writing buffer at its end gives the short-data value.
    Run("local b = DataBuffer.New() b:WriteInt32(7) assert(b:ReadInt32() == 0)");
}

// Six bytes are written, "ab" and a four-byte 1, so the last four of the original ten survive.
// Opened with false, the buffer has length 0 although the file has content.
TEST_F(DataBufferFace, FileBuffersWriteTheFileAndReadNothing) {
    const auto file = root / "body.bin";
    std::ofstream(file, std::ios::binary) << "0123456789";
    lua_State* L = state->Raw();
    lua_pushstring(L, file.c_str());
    lua_setglobal(L, "FILE");
    Run(R"(
        local f = DataBuffer.New(FILE, true)
        f:WriteBytes("ab") f:WriteInt32(1)
        f:Flush()
        f:Close()
        local r = DataBuffer.New(FILE, false)
        assert(r.length == 0 and r:ReadInt32() == 0)
    )");
    std::ifstream in(file, std::ios::binary);
    const std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The literal is split so that the \x00 escape does not take in the digits after it, and the
    // explicit 10 keeps the string from ending at its first zero byte.
    EXPECT_EQ(got, std::string("ab\x01\x00\x00\x00"
                               "6789",
                               10));  // overwritten from the start, not cut
    EXPECT_NE(ErrorOf("DataBuffer.New(FILE, true):ReadInt32()").find("file buffer"), std::string::npos);
}

}  // namespace
}  // namespace rf
