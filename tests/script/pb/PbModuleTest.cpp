/*
 * Tests the Lua module pb, which turns tables into protobuf bytes and back using message types
 * loaded at run time. SetUp hands a compiled descriptor set to Lua, and pb.load must accept it
 * before a message can be encoded or decoded by name. Most tests then work inside Lua, with assert
 * raising through Run, while byte-exact results and error texts are compared in C++. Together they
 * fix the mapping of defaults, enums and 64-bit integers, and the wording of errors.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "script/ByteArray.h"
#include "script/Stack.h"
#include "support/ScriptFixture.h"

namespace rf::script::test {
namespace {

// Adds a loaded set of message types to the script fixture, as the Lua globals pb and DESCRIPTORS.
class PbTest : public ScriptFixture {
  protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        std::ifstream in(RF_TEST_PROTO_SET, std::ios::binary);
        const std::string set((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty, so this stops the test with the path
        // instead of a puzzling pb error.
        ASSERT_FALSE(set.empty()) << RF_TEST_PROTO_SET;
        lua_State* L = state->Raw();
        // Pushed with its length because the set is binary and may contain zero bytes.
        lua_pushlstring(L, set.data(), set.size());
        lua_setglobal(L, "DESCRIPTORS");
        // pb is left global so that later chunks can use it without require. The assert turns a
        // false result from load into an error that Run reports.
        Run("pb = require 'pb'; assert(pb.load(DESCRIPTORS))");
    }
};

TEST_F(PbTest, EveryFieldKindRoundTrips) {
    // The enum list mixes a name and a number, yet both come back as names: 2 becomes "WUDANG".
    // The uid is 2^53, the edge up to which a Lua number holds each integer exactly, and the
    // fractions are exact in binary, so == is sound.
    Run(R"(
        local hero = {
            name = "李小龍", level = 42, gold = -123456789012, uid = 9007199254740992, delta = -5,
            stamp = 77, x = 1.25, y = 0.5, alive = true, blob = "\0\1\255", sect = "WUDANG",
            items = {{id = 1, name = "sword", count = 1}, {id = 2, name = "herb", count = 30}},
            scores = {3, 1, 4, 1, 5}, stats = {str = 10, agi = 12}, weapon = {id = 9, name = "staff"},
            sects = {"SHAOLIN", 2}, player = "bob", guild = 0, bag = {[5] = {id = 50}},
        }
        local t = pb.decode("game.Hero", pb.encode("game.Hero", hero))
        assert(t.name == "李小龍" and t.level == 42 and t.gold == -123456789012, t.gold)
        assert(t.uid == 9007199254740992 and type(t.uid) == "number")
        assert(t.delta == -5 and t.stamp == 77 and t.x == 1.25 and t.y == 0.5 and t.alive == true)
        assert(t.blob == "\0\1\255" and t.sect == "WUDANG")
        assert(#t.items == 2 and t.items[2].name == "herb" and t.items[2].count == 30)
        assert(table.concat(t.scores, ",") == "3,1,4,1,5")
        assert(t.stats.str == 10 and t.stats.agi == 12)
        assert(t.weapon.id == 9 and t.weapon.count == 0)
        assert(t.sects[1] == "SHAOLIN" and t.sects[2] == "WUDANG")
        assert(t.player == "bob" and t.npc == nil, "only the set member of a oneof")
        assert(t.guild == 0, "a set optional field is present even at its default")
        assert(t.bag[5].id == 50 and t.bag[5].name == "")
    )");
}

// Zero bytes are a valid message with no field set. Scalars then read as defaults, lists and maps
// as empty tables, and messages, oneof members and optional fields as nil, which lets a script
// tell unset from zero. The legacy message declares defaults of its own, 7 and "B".
TEST_F(PbTest, AbsentFieldsDecodeToDefaultsAndNil) {
    Run(R"(
        local t = pb.decode("game.Hero", "")
        assert(t.name == "" and t.level == 0 and t.gold == 0 and t.alive == false and t.blob == "")
        assert(t.sect == "SECT_NONE")
        assert(t.weapon == nil and t.npc == nil and t.player == nil and t.guild == nil)
        assert(type(t.items) == "table" and #t.items == 0 and next(t.stats) == nil)
        local l = pb.decode("legacy.Login", pb.encode("legacy.Login", {account = "a"}))
        assert(l.zone == 7 and l.kind == "B" and l.next == nil)
    )");
}

TEST_F(PbTest, KnownEncodingMatchesTheWireFormat) {
    // 0x08 is field 1 as a varint. 150 is 1 * 128 + 22, so the low seven bits go first with the
    // continuation bit set, 0x96, followed by 0x01.
    EXPECT_EQ(Eval<std::string>("pb.encode('game.Item', {id = 150})"), std::string("\x08\x96\x01", 3));
    // The literal is split before "ab" because a and b are hex digits and would otherwise be read
    // as part of \x02.
    EXPECT_EQ(Eval<std::string>("pb.encode('game.Item', {id = 1, name = 'ab'})"),
              std::string("\x08\x01\x12\x02"
                          "ab",
                          6));
}

// Lua numbers are doubles, so 2^53 + 1 would be rounded if it came back as a number. Input may be
// a number, decimal text or an LL/ULL value; the result is a number while it fits exactly and text
// beyond that. The cases reach both ends, -2^63 and 2^64 - 1.
TEST_F(PbTest, SixtyFourBitIntegersBothWays) {
    Run(R"(
        local function rt(v) return pb.decode("game.Hero", pb.encode("game.Hero", v)) end
        -- Beyond 2^53 the value comes back as decimal text.
        assert(rt({gold = "9007199254740993"}).gold == "9007199254740993")
        assert(rt({gold = -9007199254740993LL}).gold == "-9007199254740993")
        assert(rt({gold = "-9223372036854775808"}).gold == "-9223372036854775808")
        assert(rt({uid = "18446744073709551615"}).uid == "18446744073709551615")
        assert(rt({uid = 18446744073709551615ULL}).uid == "18446744073709551615")
        assert(rt({gold = -9007199254740992}).gold == -9007199254740992)
        assert(rt({gold = 12LL}).gold == 12)
    )");
}

TEST_F(PbTest, BytesTakeByteArrays) {
    lua_State* L = state->Raw();
    // The length is given because the last byte is zero and a plain literal would end before it.
    // The bytes below contain no zero and need none.
    Stack<std::shared_ptr<ByteArray>>::Push(L, ByteArray::FromString(std::string("\x01\x02\x00", 3)));
    lua_setglobal(L, "BA");
    Run("assert(pb.decode('game.Hero', pb.encode('game.Hero', {blob = BA})).blob == '\\1\\2\\0')");
    Stack<std::shared_ptr<ByteArray>>::Push(L, ByteArray::FromString("\x08\x96\x01"));
    lua_setglobal(L, "ITEM");
    Run("assert(pb.decode('game.Item', ITEM).id == 150)");
}

// Each case pairs a Lua snippet with a part of the message it must raise. Matching by substring
// leaves room for whatever Lua puts around the text.
TEST_F(PbTest, BadValuesRaiseErrorsNamingTheField) {
    struct Case {
        const char* code;
        const char* expected;
    };
    // Some cases sit at a limit: 2^31 is one above the largest 32-bit signed integer, and three
    // 255 bytes form a varint that never ends. Paths such as items[2].count use Lua's one-based
    // index. The table that contains itself would recurse without end but for the depth limit.
    for (const Case& c : std::vector<Case>{
             {"pb.encode('game.Nope', {})", "pb.encode: unknown message type 'game.Nope'"},
             {"pb.decode('game.Nope', '')", "pb.decode: unknown message type 'game.Nope'"},
             {"pb.encode('game.Hero', {level = 'x'})", "field 'level': expected an integer, got string"},
             {"pb.encode('game.Hero', {level = 1.5})", "field 'level': expected an integer"},
             {"pb.encode('game.Hero', {level = 2^31})", "field 'level': integer out of range"},
             {"pb.encode('game.Hero', {uid = -1})", "field 'uid': expected a non-negative integer"},
             {"pb.encode('game.Hero', {items = {{id = 1}, {count = {}}}})",
              "field 'items[2].count': expected an integer, got table"},
             {"pb.encode('game.Hero', {stats = {hp = 'full'}})", "field 'stats[hp]': expected an integer"},
             {"pb.encode('game.Hero', {sect = 'EMEI'})", "'game.Sect' has no value 'EMEI'"},
             {"pb.encode('legacy.Login', {account = 'a', kind = 9})", "'legacy.Kind' has no value 9"},
             {"pb.encode('game.Hero', {nickname = 'x'})", "'game.Hero' has no field 'nickname'"},
             {"pb.encode('game.Hero', {alive = 1})", "field 'alive': expected a boolean, got number"},
             {"pb.encode('game.Hero', {weapon = 3})",
              "field 'weapon': expected a table for 'game.Item', got number"},
             {"pb.encode('game.Hero', 'text')", "expected a table for 'game.Hero', got string"},
             {"pb.encode('legacy.Login', {zone = 1})", "'legacy.Login' is missing required fields: account"},
             {"pb.decode('legacy.Login', '')", "'legacy.Login' is missing required fields: account"},
             {"pb.decode('game.Hero', '\\255\\255\\255')",
              "pb.decode: the bytes are not a valid 'game.Hero' message"},
             {"pb.decode('game.Hero')", "pb.decode: bad argument #2"},
             {"pb.encode(nil, {})", "pb.encode: bad argument #1"},
             {"local t = {} t.next = t t.account = 'a' pb.encode('legacy.Login', t)",
              "nested more than 100 deep"},
         }) {
        const std::string err = ErrorOf(c.code);
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.code << "\n  gave: " << err;
    }
}

// load answers bad bytes with false and a message instead of raising. The order matters: the
// encode after the failed load proves the old types survived, and clear comes last because
// encoding by name fails after it.
TEST_F(PbTest, LoadReportsBadSetsAndClearForgets) {
    Run(R"(
        local ok, err = pb.load("\255garbage")
        assert(ok == false and err:find("FileDescriptorSet"), err)
        assert(pb.encode("game.Item", {id = 1}))  -- a failed load leaves the loaded types alone
        assert(pb.load(DESCRIPTORS), "loading the same files again replaces them")
        pb.clear()
        local fine = pcall(pb.encode, "game.Item", {id = 1})
        assert(not fine)
    )");
}

TEST_F(PbTest, RandomBytesGiveErrorsNotCrashes) {
    // The fixed seed makes a failing run repeatable. Random bytes may happen to form a valid
    // message, and an empty string is one, so each decode may either raise or return a table. The
    // final assert makes sure that the error path was really taken.
    Run(R"(
        math.randomseed(3)
        local failures = 0
        for i = 1, 3000 do
            local n = math.random(0, 40)
            local b = {}
            for k = 1, n do b[k] = string.char(math.random(0, 255)) end
            local ok, t = pcall(pb.decode, "game.Hero", table.concat(b))
            if not ok then failures = failures + 1 else assert(type(t) == "table") end
        end
        assert(failures > 0)
    )");
}

}  // namespace
}  // namespace rf::script::test
