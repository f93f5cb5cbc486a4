/*
 * Checks the rules that names must meet before use, the extension picked for a name, and the
 * quoted form used to print one. Paths from lists and archive member names are judged by separate
 * functions, so each sample carries both expected answers.
 */
#include "core/formats/ResourceNames.h"

#include <gtest/gtest.h>

namespace rf::core {
namespace {

TEST(ResourceNames, ChecksNamesFromTheServer) {
    struct Case {
        std::string name;
        bool safe;    // as a list line's path
        bool member;  // as an archive member
    };
    // The two rules differ here only on the slash, which a member name may not contain. Two dots
    // are refused as a whole path component, not as a substring: "a..b/c" passes as a path while
    // "a/.." does not.
    const Case cases[] = {
        {"ui_main", true, true},
        {"Lua/Logic/Game.lua", true, false},
        {"..data", true, true},
        {"a..b/c", true, false},
        {".", true, true},
        {"", false, false},
        {"/etc/passwd", false, false},
        {"..", false, false},
        {"../x", false, false},
        {"a/../../x", false, false},
        {"a/..", false, false},
        {"a\\b", false, false},
        {std::string("a\0b", 3), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResourceNames::IsSafeName(c.name), c.safe) << ResourceNames::Printable(c.name);
        EXPECT_EQ(ResourceNames::IsSafeMemberName(c.name), c.member) << ResourceNames::Printable(c.name);
    }
}

TEST(ResourceNames, OnlyTheResourceListGetsDat) {
    EXPECT_EQ(ResourceNames::ExtensionFor("ResourceList"), ".dat");
    EXPECT_EQ(ResourceNames::ExtensionFor("ResourceList2"), ".abpak");
    EXPECT_EQ(ResourceNames::ExtensionFor("resourcelist"), ".abpak");
    EXPECT_EQ(ResourceNames::ExtensionFor("ui_main"), ".abpak");
}

TEST(ResourceNames, PrintableEscapesControlBytes) {
    // The explicit length 5 keeps the NUL inside the string. The inner quote is escaped too, since
    // quotes delimit the output.
    EXPECT_EQ(ResourceNames::Printable(std::string("a\0\n\"b", 5)), "\"a\\x00\\x0A\\x22b\"");
    EXPECT_EQ(ResourceNames::Printable("江湖"), "\"江湖\"");
}

}  // namespace
}  // namespace rf::core
