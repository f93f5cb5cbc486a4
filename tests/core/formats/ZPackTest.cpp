/*
 * Exercises the archive format by writing members with ZPackWriter and reading them back through
 * ZPackReader, which is fed input in pieces and answers with events. Header comes first, then one
 * Member event at a time, whose bytes ChunkStreamReader expands. Hand-built headers cover what the
 * writer would not produce, and the error texts are compared with the shared constants.
 */
#include <gtest/gtest.h>

#include "core/formats/ChunkStreamReader.h"
#include "core/formats/FormatError.h"
#include "core/formats/ZPackReader.h"
#include "core/formats/ZPackTable.h"
#include "core/formats/ZPackWriter.h"
#include "support/Bytes.h"

namespace rf::core {
namespace {

using test::Bytes;
using test::Cat;
using test::Of;

struct Member {
    std::string name;
    Bytes raw;
};

// The output is appended on each callback, so it does not matter how many pieces Finish delivers.
Bytes Pack(const std::vector<Member>& members) {
    ZPackWriter w;
    for (const auto& m : members) w.Add(m.name, m.raw);
    Bytes out;
    w.Finish([&out](const std::uint8_t* d, std::size_t n) { out.insert(out.end(), d, d + n); });
    return out;
}

// Reads through a 1 MiB buffer until a read returns zero; an empty member therefore gives an empty
// result.
Bytes Inflate(std::span<const std::uint8_t> cmp) {
    ChunkStreamReader r(cmp);
    Bytes out(1 << 20), all;
    while (std::size_t n = r.Read(out.data(), out.size()))
        all.insert(all.end(), out.begin(), out.begin() + n);
    return all;
}

// Feeds the archive in pieces of `step` and collects every member it reports.
std::vector<Member> Unpack(const Bytes& archive, std::size_t step = SIZE_MAX, bool finish = true) {
    ZPackReader r;
    std::vector<Member> out;
    bool done = false;
    // With the default step the first increment brings off to SIZE_MAX, which ends the loop after
    // a single piece holding the whole archive.
    for (std::size_t off = 0; off < archive.size() && !done; off += step) {
        auto in = std::span<const std::uint8_t>(archive).subspan(off, std::min(step, archive.size() - off));
        // One piece can complete several members, so the reader is called on the same span until
        // it asks for more input or is done.
        while (!done) {
            auto e = r.Next(in);
            // The member is expanded and copied at once, before the reader moves on. A Header
            // event needs no action here.
            if (e == ZPackReader::EEvent::Member) out.push_back({r.Member().name, Inflate(r.MemberBytes())});
            if (e == ZPackReader::EEvent::Done) done = true;
            if (e == ZPackReader::EEvent::NeedInput) break;
        }
    }
    // Only the end of input shows that a member region is short, so that error needs this call. An
    // incomplete header below the size limit passes without one.
    if (finish) r.Finish();
    return out;
}

// Turns a FormatError into its text for comparison; other exceptions still reach the test
// framework.
std::string ErrorOf(const Bytes& archive) {
    try {
        Unpack(archive);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "no error";
}

// Writes just the two leading integers, so a test can claim sizes and counts that do not match
// what follows.
Bytes Header(std::int32_t infosSize, std::int32_t fileNum) {
    Bytes h;
    ZPackTable::WriteInt(h, infosSize);
    ZPackTable::WriteInt(h, fileNum);
    return h;
}

TEST(ZPack, WritesTheDocumentedLayout) {
    auto a = Pack({{"ab", Of({'x', 'y', 'z'})}});
    // infosSize 20, one member, name "ab", cmpSize 5 (flags 2, len 3, xyz), rawSize 3, then the data.
    EXPECT_EQ(a, Of({20, 0, 0, 0, 1, 0, 0, 0, 2, 0, 'a', 'b', 5, 0, 0, 0, 3, 0, 0, 0, 2, 3, 'x', 'y', 'z'}));
    // With no members infosSize is 8, because it counts its own two integers.
    EXPECT_EQ(Pack({}), Of({8, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(Unpack(Pack({})).empty());
}

TEST(ZPack, RoundTripsMembersWhateverThePieceSize) {
    // The sizes probe the chunk boundary: nothing, exactly 1048576 bytes, and 4321 bytes beyond
    // it, which need a second chunk. Noise covers data that hardly compresses.
    std::vector<Member> members = {
        {"ResourceList", test::Words(5000)},    {"empty", {}},
        {"one_chunk", test::Words(1048576)},    {"partial_last", test::Noise(1048576 + 4321)},
        {std::string(300, 'n'), Of({1, 2, 3})},
    };
    auto archive = Pack(members);
    // Each record costs 10 bytes besides its name: 2 for the name length and 4 for each size. With
    // the leading 8 bytes and the five name lengths the total is 396.
    ASSERT_EQ(ZPackTable::Parse(archive)->infosSize, 8 + 10 * 5 + 12 + 5 + 9 + 12 + 300);
    for (std::size_t step : {SIZE_MAX, std::size_t{4096}, std::size_t{999999}}) {
        auto got = Unpack(archive, step);
        ASSERT_EQ(got.size(), members.size()) << step;
        for (std::size_t i = 0; i < members.size(); ++i) {
            EXPECT_EQ(got[i].name, members[i].name);
            EXPECT_EQ(got[i].raw, members[i].raw) << members[i].name << " step " << step;
        }
    }
    // Byte by byte, header and members alike.
    auto small = Pack({members[0], members[1], members[4]});
    auto got = Unpack(small, 1);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].raw, members[0].raw);
    // The small archive left out the two large members, so its third entry is members[4].
    EXPECT_EQ(got[2].raw, members[4].raw);
    // Bytes after the last member are ignored.
    EXPECT_EQ(Unpack(Cat(archive, Of({9, 9, 9}))).size(), members.size());
}

TEST(ZPack, HeaderLimitIsExactlyTheMaximumInfoSize) {
    // 8 + 10 + n = 10240 for one member.
    std::string fits(10240 - 18, 'a');
    ZPackWriter w;
    w.Add(fits, Of({1}));
    // The limit is inclusive: 8 + 10 + 10230 gives exactly 10240, and one more letter in the name
    // below goes over it.
    EXPECT_EQ(w.InfosSize(), 10240);
    Bytes ok;
    w.Finish([&ok](const std::uint8_t* d, std::size_t n) { ok.insert(ok.end(), d, d + n); });
    EXPECT_EQ(Unpack(ok).size(), 1u);

    ZPackWriter over;
    over.Add(fits + "a", Of({1}));
    bool wrote = false;
    try {
        over.Finish([&wrote](const std::uint8_t*, std::size_t) { wrote = true; });
        ADD_FAILURE() << "no error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), INFOS_SIZE_TEXT);
    }
    // The size check has to come before the first callback, so that a refused archive leaves no
    // partial output behind.
    EXPECT_FALSE(wrote);

    // The reader gives up once it holds the limit without a complete header.
    Bytes tooBig = Cat(Header(10241, 1), Bytes(20000, 0));
    EXPECT_EQ(ErrorOf(tooBig), READ_INFOS_ERROR_TEXT);
    // Shorter than the limit: nothing to report and no error.
    EXPECT_EQ(ErrorOf(Cat(Header(10241, 1), Bytes(100, 0))), "no error");
    // Three bytes do not even complete the first integer.
    EXPECT_EQ(ErrorOf(Of({8, 0, 0})), "no error");
}

TEST(ZPack, MalformedHeadersAreRefused) {
    // Builds one header record with sizes of the caller's choice and no member data behind it.
    auto rec = [](std::string name, std::int32_t cmp, std::int32_t raw) {
        Bytes b;
        ZPackTable::WriteWord(b, static_cast<std::uint16_t>(name.size()));
        b.insert(b.end(), name.begin(), name.end());
        ZPackTable::WriteInt(b, cmp);
        ZPackTable::WriteInt(b, raw);
        return b;
    };
    struct Case {
        const char* what;
        Bytes archive;
    };
    // Each header breaks one rule. Two records with empty names need 8 + 20 bytes, but 18 has room
    // for one; the record for "abcd" ends at 22, past the claimed 19. In the last row 8 + 11 fits
    // 19 exactly, so only the negative size can be at fault.
    const Case cases[] = {
        {"negative infosSize", Header(-5, 0)},
        {"infosSize below its own fields", Header(4, 0)},
        {"negative count", Header(8, -1)},
        {"more records than fit", Cat(Header(18, 2), rec("", 0, 0))},
        {"record past the header", Cat(Header(19, 1), rec("abcd", 0, 0))},
        {"negative cmpSize", Cat(Header(19, 1), rec("a", -1, 0))},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.archive), READ_INFOS_ERROR_TEXT) << c.what;

    // rawSize only informs: a negative one is read back as it is and refuses nothing.
    auto table = ZPackTable::Parse(Cat(Header(19, 1), rec("a", 0, -7)));
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->entries[0].rawSize, -7);

    // A short member region is an error once the input ends.
    auto archive = Pack({{"a", test::Words(100)}, {"b", test::Words(100)}});
    // The header stays intact and the last member lacks a single byte.
    archive.pop_back();
    EXPECT_EQ(ErrorOf(archive), UNEXPECTED_END_TEXT);
}

TEST(ZPack, RefusedNameStopsAtItsTurnKeepingEarlierMembers) {
    for (const std::string& bad :
         std::vector<std::string>{"../evil", "sub/dir", "", "a\\b", "/abs", std::string("nul\0x", 5), ".."}) {
        // The bad name sits in the middle, which shows that names are judged one by one: the
        // header and "good" are still delivered, and the error comes only when the second member
        // is due.
        auto archive = Pack({{"good", Of({1})}, {bad, Of({2})}, {"later", Of({3})}});
        ZPackReader r;
        std::span<const std::uint8_t> in(archive);
        ASSERT_EQ(r.Next(in), ZPackReader::EEvent::Header);
        ASSERT_EQ(r.Next(in), ZPackReader::EEvent::Member);
        EXPECT_EQ(r.Member().name, "good");
        try {
            r.Next(in);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const FormatError& e) {
            // Matching at position 0 checks the prefix alone and leaves the rest of the message
            // open.
            EXPECT_EQ(std::string(e.what()).rfind(REFUSED_NAME_PREFIX, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace rf::core
