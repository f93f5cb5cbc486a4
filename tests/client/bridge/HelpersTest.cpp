/*
 * Pins down Util and LuaHelper with fixed inputs and exact results, covering rounding and parsing,
 * digests, text encodings, scene tree searches and directory listing. The text and number cases
 * are plain calls, while the random and scene tests first build a local Engine for the helpers to
 * work in. Tests that touch the disk put the process id in their paths, so test processes running
 * side by side do not collide.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "client/bridge/LuaHelper.h"
#include "client/bridge/Util.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace rf {
namespace {

// Writes two upper-case digits per byte, high half first, so 0xB9 gives B9. The loop reads
// unsigned char because a plain char can be negative from 0x80 up, and the shifted value would
// then index before the table.
std::string Hex(std::string_view bytes) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (unsigned char c : bytes) {
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}

TEST(UtilTest, IntegerConversionsRoundHalfToEvenAndParseText) {
    struct Case {
        double in;
        int out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {1.4999, 1}, {-7.6, -8}, {0, 0}};
    // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The -7.6 case shows
    // rounding to the nearest value instead of cutting to -7.
    for (auto c : cases) EXPECT_EQ(Util::ToInt32(c.in), c.out) << c.in;
    EXPECT_THROW(Util::ToInt32(3e9), std::out_of_range);
    EXPECT_EQ(Util::ToInt64(3e9), 3000000000LL);
    EXPECT_EQ(Util::ParseInt32(" -42 "), -42);
    EXPECT_EQ(Util::ParseInt32("+7"), 7);
    EXPECT_THROW(Util::ParseInt32("12.5"), std::invalid_argument);
    EXPECT_THROW(Util::ParseInt32("abc"), std::invalid_argument);
    // The text is a well-formed number that is too large for 32 bits, which raises a different
    // exception from malformed text.
    EXPECT_THROW(Util::ParseInt32("99999999999"), std::out_of_range);
    EXPECT_EQ(Util::ParseInt64("-9223372036854775808"), INT64_MIN);
}

TEST(UtilTest, FloatRoundsTheSinglePrecisionValue) {
    EXPECT_FLOAT_EQ(Util::RoundFloat2(1.234f), 1.23f);
    EXPECT_FLOAT_EQ(Util::RoundFloat2(2.675f), 2.67f);  // 2.675f is 2.67499995...
    EXPECT_FLOAT_EQ(Util::RoundFloat2(0.125f), 0.12f);  // exactly a half: to even
    EXPECT_FLOAT_EQ(Util::RoundFloat2(0.375f), 0.38f);
}

TEST(UtilTest, RandomRanges) {
    engine::Engine engine;  // the random source belongs to a run
    Util::SeedRandom(1);
    bool sawMin = false;
    for (int i = 0; i < 2000; ++i) {
        // The integer form excludes its upper bound, so this gives 1 to 5, while the float form
        // may return its upper bound. An empty integer range such as (5, 5) gives the bound back.
        int v = Util::Random(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LT(v, 6);
        sawMin |= v == 1;
        float f = Util::Random(0.5f, 2.0f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawMin);
    EXPECT_EQ(Util::Random(5, 5), 5);
}

TEST(UtilTest, UidAndDigests) {
    EXPECT_EQ(Util::Uid("a_b_c"), "c");
    EXPECT_EQ(Util::Uid("abc"), "abc");
    EXPECT_EQ(Util::Uid("abc_"), "");
    EXPECT_EQ(Util::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(LuaHelper::MD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    auto file = std::filesystem::temp_directory_path() / ("rf_md5_" + std::to_string(::getpid()));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before md5file reads it.
    std::ofstream(file, std::ios::binary) << "abc";
    EXPECT_EQ(Util::md5file(file.string()), Util::md5("abc"));
    std::filesystem::remove(file);
    try {
        Util::md5file(file.string());
        FAIL() << "a missing file must raise";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u) << e.what();
    }
    auto ms = Util::GetTime();
    EXPECT_GT(ms, 1700000000000LL);
}

TEST(LuaHelperTest, TextBytesAndNumbers) {
    EXPECT_EQ(LuaHelper::ToBase64String("A"), "QQA=");  // the UTF-16LE bytes 41 00
    EXPECT_EQ(LuaHelper::FromBase64String("QQA="), "A");
    EXPECT_EQ(LuaHelper::FromBase64String(LuaHelper::ToBase64String("武俠 ok")), "武俠 ok");
    EXPECT_THROW(LuaHelper::FromBase64String("not base64!"), core::EncodingError);

    const std::string minusTwo("\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8);
    // A 64-bit value travels as eight raw bytes, lowest first, so -2 is FE followed by seven FF.
    // Input of another length, such as the five bytes of "short", is refused.
    EXPECT_EQ(LuaHelper::Int64ToString(minusTwo), "-2");
    EXPECT_EQ(Hex(LuaHelper::StringToInt64("-2")), "FEFFFFFFFFFFFFFF");
    EXPECT_EQ(LuaHelper::Int64ToString(LuaHelper::StringToInt64("9223372036854775807")),
              "9223372036854775807");
    EXPECT_THROW(LuaHelper::StringToInt64("12x"), std::invalid_argument);
    EXPECT_THROW(LuaHelper::Int64ToString("short"), std::invalid_argument);

    EXPECT_EQ(LuaHelper::StringTrim(" \t\u3000text\n "), "text");
    auto big5 = LuaHelper::GetEncoding(950);
    auto bytes = LuaHelper::StringToBytes(*big5, "遊戲");
    EXPECT_EQ(Hex(bytes), "B943C0B8");
    EXPECT_EQ(LuaHelper::BytesToString(*big5, bytes + "  "), "遊戲");
    // The explicit length keeps the zero bytes; without it the string would end after the h.
    EXPECT_EQ(LuaHelper::BytesToString(*LuaHelper::GetEncoding(1200), std::string("h\0i\0", 4)), "hi");
    EXPECT_THROW(LuaHelper::GetEncoding(12345), core::EncodingError);
}

TEST(LuaHelperTest, BuildFacts) {
    EXPECT_TRUE(LuaHelper::CheckDefine("Release"));
    EXPECT_FALSE(LuaHelper::CheckDefine("release"));
    EXPECT_TRUE(LuaHelper::CheckDefine("ASYNC_MODE"));
    EXPECT_EQ(LuaHelper::GetVersion(), "1.5_Release");
    auto c = LuaHelper::GetColor(255, 0, 51, 255);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.b, 0.2f);
}

TEST(LuaHelperTest, SceneTreeSearchesAreDepthFirstFromTheNodeItself) {
    engine::Engine engine;
    // The root Item holds A and an inactive Item, and A holds a third Item. One name on three
    // levels makes the visiting order visible.
    auto* root = engine::GameObject::Create("Item");
    auto* a = engine::GameObject::Create("A", root->transform());
    auto* deep = engine::GameObject::Create("Item", a->transform());
    auto* hidden = engine::GameObject::Create("Item", root->transform());
    hidden->SetActive(false);

    EXPECT_EQ(LuaHelper::FindChildRecursively(root, "Item", false), root);
    EXPECT_EQ(LuaHelper::FindChildRecursively(a, "Item", false), deep);
    EXPECT_EQ(LuaHelper::FindChildsRecursively(root, "Item", false),
              (std::vector<engine::GameObject*>{root, deep}));
    EXPECT_EQ(LuaHelper::FindChildsRecursively(root, "Item", true),
              (std::vector<engine::GameObject*>{root, deep, hidden}));
    EXPECT_EQ(LuaHelper::FindChildRecursively(root, "None", true), nullptr);

    // The call reaches below the direct children, since deep sits under A. Switching on again does
    // not restore earlier states: hidden was inactive before and ends active.
    LuaHelper::SetChildsActive(root, false);
    EXPECT_FALSE(deep->activeSelf());
    LuaHelper::SetChildsActive(root, true);
    EXPECT_TRUE(hidden->activeSelf());

    EXPECT_EQ(Util::Child(root, "A/Item"), deep);
    // Peer looks among the siblings of A, so it finds hidden and not deep, which has the same name
    // but is a child of A.
    EXPECT_EQ(Util::Peer(a, "Item"), hidden);
    EXPECT_EQ(Util::Child(root, "A/Missing"), nullptr);
}

TEST(LuaHelperTest, DirectoryFilesMatchThePatternInTheFolderOnly) {
    auto dir = std::filesystem::temp_directory_path() / ("rf_dir_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sub");
    for (auto name : {"a.jmg", "b.jmg", "c.pmg"}) std::ofstream(dir / name) << "x";
    // The extension matches but the file lies one level down, so it must stay out of the result.
    std::ofstream(dir / "sub" / "d.jmg") << "x";
    auto files = LuaHelper::GetDirectoryFiles(dir.string(), "*.jmg");
    EXPECT_EQ(files, (std::vector<std::string>{(dir / "a.jmg").string(), (dir / "b.jmg").string()}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rf
