/*
 * Checks archives of packed members from both ends: the encoding of fields and records, the
 * header's size limit, extraction in one call and over frames, and the facade that shares one
 * codec. Tests build an archive in memory through Archive or HandMade, extract it into a fresh
 * folder and compare names, bytes and error texts. ErrorOf turns an exception into text, and
 * ExtractBothWays lets a test put the same bytes through the synchronous and the resumable path.
 * The resumable path takes its folder from the default save path, which is therefore set before
 * its task is made.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <limits>

#include "client/formats/CompressManager.h"
#include "client/formats/LZ4Compress.h"
#include "client/formats/ZPackHeader.h"
#include "client/formats/ZlibFilesPack.h"
#include "core/formats/FormatError.h"
#include "engine/Engine.h"
#include "support/Bytes.h"
#include "support/TaskStepper.h"
#include "support/TempFolder.h"

namespace rf {
namespace {

using test::Bytes;
using test::TempFolder;

struct Member {
    std::string name;
    Bytes data;
};

// Packs the members into a file, reads it back and deletes it, so that a later listing of the same
// folder shows extracted files alone. The length the packer returns must equal the size of the
// file.
Bytes Archive(const TempFolder& dir, const std::vector<Member>& members) {
    std::vector<ZSourceData> sources;
    for (const auto& m : members) sources.push_back({m.name, m.data, {}});
    auto length = ZlibFilesPack::GeneratePack(dir / "archive.zfp", sources);
    Bytes bytes = TempFolder::Read(dir / "archive.zfp");
    EXPECT_EQ(static_cast<std::size_t>(length), bytes.size());
    std::filesystem::remove(dir / "archive.zfp");
    return bytes;
}

// Gives the exception's text, or the words "no error" when nothing was thrown, so that success and
// failure can be compared in the same way. Anything not derived from std::exception passes
// through.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// Built once and shared. ResourceList2 is there because its name merely starts like the special
// one, and the last member has no bytes at all.
const std::vector<Member>& Sample() {
    static const std::vector<Member> members = {
        {"ResourceList", test::Words(4000)},
        {"ResourceList2", test::Words(1048576)},
        {"ui_main", test::Noise(1048576 + 77)},
        {"empty", {}},
    };
    return members;
}

TEST(ZlibFilesPack, FieldHelpersAreLittleEndian) {
    Bytes b;
    ZlibFilesPack::writeword(b, 0x1234);
    ZlibFilesPack::writeint(b, -2);
    ZlibFilesPack::writestr(b, "江");
    // The word 0x1234 is stored low byte first as 34 12, and -2 as FE FF FF FF. The string is its
    // length in bytes as a word, here 3, followed by its UTF-8 bytes.
    EXPECT_EQ(b, (Bytes{0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0xE6, 0xB1, 0x9F}));
    EXPECT_EQ(ZlibFilesPack::readword(b, 0), 0x1234);
    EXPECT_EQ(ZlibFilesPack::readint(b, 2), -2);
    int off = 6;
    EXPECT_EQ(ZlibFilesPack::readstr(b, off), "江");
    // The offset is moved past what was read: 6 + 2 for the length + 3 bytes = 11, the end of the
    // buffer.
    EXPECT_EQ(off, 11);
    // Four bytes from offset 9 would end at 13, past the 11 that are there.
    EXPECT_THROW(ZlibFilesPack::readint(b, 9), std::out_of_range);

    ZFileInfo info{std::string(300, 'n'), 5, 9};
    // A record is a two-byte length, the name and two four-byte sizes: 2 + 300 + 4 + 4 = 310. A
    // name of 300 bytes also needs both bytes of the length.
    EXPECT_EQ(info.getsavedsize(), 310);
    Bytes rec;
    info.Save(rec);
    ZFileInfo back;
    EXPECT_EQ(back.Load(rec, 0), 310);
    EXPECT_EQ(back.name, info.name);
    EXPECT_EQ(back.cmpSize, 5);
    EXPECT_EQ(back.rawSize, 9);
}

TEST(ZlibFilesPack, SynchronousExtractionNamesMembersByTheExtensionRule) {
    TempFolder dir;
    auto archive = Archive(dir, Sample());
    // The header says where the members lie, so bytes after the last one must not disturb the
    // extraction.
    archive.insert(archive.end(), {7, 7, 7});  // ignored
    LZ4Compress codec;
    codec.DataReadAndDeCompressTest(archive, dir.Prefix());
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"ResourceList.dat", "ResourceList2.abpak", "empty.abpak",
                                                     "ui_main.abpak"}));
    for (const auto& m : Sample()) {
        // The extension rule matches the whole name: ResourceList becomes .dat, while
        // ResourceList2 becomes .abpak like the rest. SavePath holds the prefix passed to the
        // extraction, with its trailing separator.
        EXPECT_EQ(TempFolder::Read(codec.SavePath + m.name + (m.name == "ResourceList" ? ".dat" : ".abpak")),
                  m.data);
    }
    // The table stays, the counters are cleared: progress reads 0 again.
    EXPECT_EQ(codec.mZFileInfoAy->size(), 4u);
    EXPECT_EQ(codec.GetDecompressProgress(), 0.0f);
    EXPECT_EQ(codec.mHeadInfoSize, 0);
}

TEST(ZlibFilesPack, HeaderLimitHoldsForWriterAndReader) {
    TempFolder dir;
    LZ4Compress codec;
    // 48 records of 210 bytes and one of 152: a header of exactly 10240 bytes.
    std::vector<Member> members;
    for (int i = 0; i < 48; ++i)
        members.push_back({std::to_string(1000 + i) + std::string(196, 'm'), Bytes{1}});
    members.push_back({std::string(142, 'z'), Bytes{2}});
    auto ok = Archive(dir, members);
    // The two integers in front count towards the limit: 8 + 48 × 210 + 152 = 10240. The first
    // integer of the archive is this header size.
    EXPECT_EQ(ZlibFilesPack::readint(ok, 0), 10240);
    codec.DataReadAndDeCompressTest(ok, dir.Prefix());
    EXPECT_EQ(dir.Names().size(), 49u);
    EXPECT_EQ(TempFolder::Read(dir / (std::string(142, 'z') + ".abpak")), Bytes{2});

    // One byte more is refused by the writer, and by the reader once it holds 10240 bytes.
    std::string fits(10240 - 18, 'a');
    // The 18 taken off the name's length are the 8 bytes in front and the record's 10 besides its
    // name, so one more letter makes a header of 10241.
    ZPackHeader header;
    Bytes big;
    ZlibFilesPack::writeint(big, 10241);
    ZlibFilesPack::writeint(big, 1);
    ZlibFilesPack::writestr(big, fits + "a");
    // Padded beyond 10240 bytes so that the reader has its full buffer and must judge the size;
    // with less data it could still be waiting for more.
    big.resize(12000);
    EXPECT_FALSE(header.ReadInfos(big, 0, 10240).has_value());
    EXPECT_EQ(ErrorOf([&] { codec.DataReadAndDeCompressTest(big, dir.Prefix()); }),
              core::READ_INFOS_ERROR_TEXT);
    std::vector<ZSourceData> over = {{fits + "a", Bytes{1}, {}}};
    EXPECT_EQ(ErrorOf([&] { ZlibFilesPack::GeneratePack(dir / "over.zfp", over); }), core::INFOS_SIZE_TEXT);
    // The writer must refuse without leaving a file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "over.zfp"));

    auto empty = Archive(dir, {});
    // With no members the archive is just the header: its own size, 8, and a count of 0.
    // Extracting it succeeds and gives an empty table.
    EXPECT_EQ(empty, (Bytes{8, 0, 0, 0, 0, 0, 0, 0}));
    codec.DataReadAndDeCompressTest(empty, dir.Prefix());
    EXPECT_EQ(codec.mZFileInfoAy->size(), 0u);
}

// One member by hand: its name, the compressed size its record claims, the raw size, and the bytes
// that follow the header.
Bytes HandMade(const std::string& name, std::int32_t cmpSize, std::int32_t rawSize, const Bytes& data) {
    Bytes a;
    // The header size is 8 for the two leading integers, 10 for the record's length word and two
    // sizes, and the name itself; for "big" that makes 21.
    ZlibFilesPack::writeint(a, static_cast<std::int32_t>(8 + 10 + name.size()));
    ZlibFilesPack::writeint(a, 1);
    ZlibFilesPack::writestr(a, name);
    ZlibFilesPack::writeint(a, cmpSize);
    ZlibFilesPack::writeint(a, rawSize);
    a.insert(a.end(), data.begin(), data.end());
    return a;
}

// Extracts in one of the two ways, picked by the flag, and returns the error text; callers loop
// over both. The engine is declared before the stepper and so outlives the task the stepper holds.
std::string ExtractBothWays(const Bytes& archive, const TempFolder& dir, bool resumable) {
    LZ4Compress codec;
    if (!resumable) return ErrorOf([&] { codec.DataReadAndDeCompressTest(archive, dir.Prefix()); });
    engine::Engine engine;  // the save folder setting belongs to a run
    CompressBase::SetDefaultSavePath(dir.Path().string());
    test::TaskStepper stepper(codec.DataReadAndDeCompress(archive));
    return ErrorOf([&] { stepper.Run(); });
}

TEST(ZlibFilesPack, MemberClaimingMoreThanTheArchiveHoldsReservesOnlyWhatIsThere) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
    // Eleven bytes claiming 2^31 - 1: read under an address-space limit far below the claim, in a child
    // so the limit stays there.
    const Bytes archive = HandMade("big", std::numeric_limits<std::int32_t>::max(), 5,
                                   Bytes{2, 5, 'h', 'e', 'l', 'l', 'o', 1, 2, 3, 4});
    for (bool resumable : {false, true}) {
        TempFolder dir;
        // The child takes on the memory limit and does the extraction, then reports through its
        // exit code. The parent keeps its own address space and does the checks.
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            long pages = 0;
            // The first number in statm is the process's total size in pages. The limit is that
            // size plus 512 MiB, which leaves room for normal work but not for a reservation of
            // almost 2 GiB.
            std::ifstream("/proc/self/statm") >> pages;
            rlim_t limit =
                static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (512u << 20);
            rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_AS, &rl);
            // Exit code 0 stands for the expected text, 2 for a failed allocation and 3 for any
            // other outcome. Leaving through _exit runs no destructors, so the child does not
            // remove the folder that the parent still checks.
            std::string error = ExtractBothWays(archive, dir, resumable);
            ::_exit(error == core::UNEXPECTED_END_TEXT ? 0 : error == "std::bad_alloc" ? 2 : 3);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // False if a signal ended the child, in which case there is no exit code to read.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "resumable " << resumable << " (2: bad_alloc)";
        EXPECT_TRUE(dir.Names().empty());
    }
#endif
}

// The raw size in a record does not steer extraction: with -1 there, the output is still complete
// in both ways, and the header reader hands the value on as it stands.
TEST(ZlibFilesPack, NegativeRawSizeChangesNothing) {
    const Bytes raw = test::Words(3000);
    Bytes stream;
    {
        TempFolder tmp;
        LZ4Compress codec;
        ASSERT_TRUE(codec.Compress(raw, tmp / "m.lz4"));
        // The stream is taken into memory and the folder goes with this block, so the archive
        // below can be put together by hand.
        stream = TempFolder::Read(tmp / "m.lz4");
    }
    const Bytes archive = HandMade("member", static_cast<std::int32_t>(stream.size()), -1, stream);
    for (bool resumable : {false, true}) {
        TempFolder dir;
        EXPECT_EQ(ExtractBothWays(archive, dir, resumable), "no error") << resumable;
        EXPECT_EQ(TempFolder::Read(dir / "member.abpak"), raw) << resumable;
    }
    ZPackHeader header;
    auto infos = header.ReadInfos(archive, 0, static_cast<std::int64_t>(archive.size()));
    ASSERT_TRUE(infos.has_value());
    EXPECT_EQ((*infos)[0].rawSize, -1);
}

// The name fills the limit completely, so a temporary name that merely added characters to it
// could not be created. The second member shows that extraction carries on after the long one.
TEST(ZlibFilesPack, MemberWhoseFileNameIsAsLongAsTheFileSystemAllowsExtracts) {
    // 249 bytes and ".abpak": a 255-byte file name, the longest most file systems take.
    const std::string name(249, 'n');
    const Bytes data = test::Words(20000);
    for (bool resumable : {false, true}) {
        TempFolder dir;
        auto archive = Archive(dir, {{name, data}, {"after", data}});
        EXPECT_EQ(ExtractBothWays(archive, dir, resumable), "no error") << resumable;
        EXPECT_EQ(TempFolder::Read(dir / (name + ".abpak")), data) << resumable;
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"after.abpak", name + ".abpak"}));
    }
}

TEST(ZlibFilesPack, ExtractionStopsAtTheFirstBadMemberKeepingEarlierOnes) {
    const Bytes good = test::Words(5000);
    // The label is more than a message: one of the checks below compares it to pick the expected
    // files, so renaming a case means changing it there too. The error is the text of the
    // synchronous way.
    struct Case {
        const char* what;
        std::function<Bytes(const TempFolder&)> archive;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"refused name",
         [&](const TempFolder& d) {
             // The packer accepts this name, and the refusal comes when the archive is extracted,
             // after the first member has been written.
             return Archive(d, {{"first", good}, {"../escape", good}, {"last", good}});
         },
         core::REFUSED_NAME_PREFIX + std::string("\"../escape\"")},
        {"corrupt member",
         [&](const TempFolder& d) {
             auto a = Archive(d, {{"first", good}, {"bad", good}, {"last", good}});
             // Member data starts where the header ends. The first record's compressed size sits
             // at 8 + 2 + 5 = 15, behind its length word and the name "first", so adding it to the
             // header size gives the start of the second member.
             std::size_t infos = static_cast<std::size_t>(ZlibFilesPack::readint(a, 0));
             int firstCmp = ZlibFilesPack::readint(a, 8 + 2 + 5);
             a[infos + static_cast<std::size_t>(firstCmp)] = 0x07;  // the second member's first chunk flags
             return a;
         },
         core::DECOMPRESS_ERROR_PREFIX + std::string("bad")},
        {"cut member",
         [&](const TempFolder& d) {
             // Taking off all of the last member's data and four bytes more leaves the second
             // member four bytes short.
             auto a = Archive(d, {{"first", good}, {"cut", good}, {"last", good}});
             // Records: "first" at 8, "cut" at 23, "last" at 36 with its cmpSize at 42.
             a.resize(a.size() - static_cast<std::size_t>(ZlibFilesPack::readint(a, 42)) - 4);
             return a;
         },
         core::UNEXPECTED_END_TEXT},
        {"nothing after the header",
         [&](const TempFolder& d) {
             auto a = Archive(d, {{"first", good}});
             // Keeps just the header, whose size is the archive's first integer, so even the first
             // member has no data.
             a.resize(static_cast<std::size_t>(ZlibFilesPack::readint(a, 0)));
             return a;
         },
         core::UNEXPECTED_END_TEXT},
    };
    engine::Engine engine;  // the save folder setting belongs to a run
    for (const auto& c : cases) {
        for (bool resumable : {false, true}) {
            TempFolder dir;
            Bytes archive = c.archive(dir);
            LZ4Compress codec;
            std::string error;
            if (resumable) {
                CompressBase::SetDefaultSavePath(dir.Path().string());
                test::TaskStepper stepper(codec.DataReadAndDeCompress(archive));
                error = ErrorOf([&] { stepper.Run(); });
            } else {
                error = ErrorOf([&] { codec.DataReadAndDeCompressTest(archive, dir.Prefix()); });
            }
            // The search from position 0 asks whether the expected text starts with this prefix,
            // which picks out the corrupt member. The two ways report that case differently.
            if (resumable && c.error.rfind("Decompress Error", 0) == 0) {
                EXPECT_EQ(error, core::MULTIPLE_PASSES_TEXT) << c.what;  // the nested task's own error
            } else {
                EXPECT_EQ(error, c.error) << c.what << " resumable " << resumable;
            }
            auto names = dir.Names();
            // Here the first member itself fails, so no file may exist. In the other cases the
            // first member was complete before the error and stays.
            if (std::string(c.what) == "nothing after the header") {
                EXPECT_TRUE(names.empty()) << c.what;
            } else {
                EXPECT_EQ(names, std::vector<std::string>{"first.abpak"})
                    << c.what << " resumable " << resumable;
            }
            // Where "../escape" would have landed, next to the test's folder rather than in it.
            EXPECT_FALSE(std::filesystem::exists(dir.Path().parent_path() / "escape.abpak"));
            // The next archive starts clean.
            EXPECT_EQ(codec.mHeadInfoSize, 0);
            EXPECT_EQ(codec.mfrcvsz, 0);
            EXPECT_EQ(codec.mDecompressCount, 0);
            EXPECT_FALSE(codec.mDataWirte.has_value());
            TempFolder next;
            codec.DataReadAndDeCompressTest(Archive(next, {{"again", good}}), next.Prefix());
            EXPECT_EQ(TempFolder::Read(next / "again.abpak"), good);
        }
    }
}

TEST(ZlibFilesPack, MalformedHeadersEndInTheReaderTexts) {
    TempFolder dir;
    LZ4Compress codec;
    // Builds the two leading integers with the given values, followed by zero bytes as padding.
    auto header = [](std::int32_t infosSize, std::int32_t fileNum, std::size_t pad) {
        Bytes b;
        ZlibFilesPack::writeint(b, infosSize);
        ZlibFilesPack::writeint(b, fileNum);
        b.resize(b.size() + pad);
        return b;
    };
    auto run = [&](const Bytes& a) {
        return ErrorOf([&] { codec.DataReadAndDeCompressTest(a, dir.Prefix()); });
    };
    // The four refusals are a size over the limit, a negative size, a negative count, and a count
    // of 1000 in a header that has room for a single record with an empty name (8 + 10 = 18).
    EXPECT_EQ(run(header(20000, 1, 20000)), core::READ_INFOS_ERROR_TEXT);
    EXPECT_EQ(run(header(-1, 1, 100)), core::READ_INFOS_ERROR_TEXT);
    EXPECT_EQ(run(header(18, -3, 100)), core::READ_INFOS_ERROR_TEXT);
    EXPECT_EQ(run(header(18, 1000, 100)), core::READ_INFOS_ERROR_TEXT);
    // Shorter than its header and than the header buffer: quietly nothing.
    EXPECT_EQ(run(header(20000, 1, 100)), "no error");
    EXPECT_EQ(run(Bytes{1, 2, 3}), "no error");
    EXPECT_TRUE(dir.Names().empty());
}

TEST(CompressManager, ResumableExtractionReportsProgressPerMember) {
    engine::Engine engine;
    TempFolder dir;
    CompressBase::SetDefaultSavePath(dir.Path().string());
    // Drops an instance that an earlier test may have left, so that progress starts from 0.
    CompressManager::Dispose();
    EXPECT_EQ(CompressManager::decompressProgress(), 0.0f);
    std::vector<Member> members = {{"a", test::Words(2500000)}, {"b", test::Words(10)}, {"ResourceList", {}}};
    Bytes archive = Archive(dir, members);
    test::TaskStepper stepper(CompressManager::DataReadAndDecompress(archive));
    std::vector<float> progress;
    int appeared = 0;
    int frames = stepper.Run([&] {
        float p = CompressManager::decompressProgress();
        // Records a value only when it differs from the last one, so the list shows the changes
        // and not the number of frames.
        if (progress.empty() || progress.back() != p) progress.push_back(p);
        // Notes the first frame in which the file is seen under its real name; 0 means not yet.
        if (!appeared && std::filesystem::exists(dir / "a.abpak")) appeared = stepper.Frames();
    });
    // Frames: facade, extraction, header and member reader each enter one nesting (4); "a" writes
    // 1,000,000 + 1,000,000 + 500,000 bytes in frames 5 to 7 and its file appears as its task ends in
    // frame 8. Then "b" (enter, write, end), "ResourceList" (enter and end empty), and the four
    // parents each resume one frame after their child ended.
    EXPECT_EQ(appeared, 8);
    // Eight frames up to the end of "a", three for "b", two for "ResourceList" and four for the
    // parents: 8 + 3 + 2 + 4 = 17. One more level of nesting would change this figure.
    EXPECT_EQ(frames, 17);
    // Rises by a third per member, and reads 0 after the reset at the end.
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 1.0f / 3, 2.0f / 3, 1.0f, 0.0f}));
    EXPECT_EQ(TempFolder::Read(dir / "a.abpak"), members[0].data);
    EXPECT_EQ(TempFolder::Read(dir / "ResourceList.dat"), Bytes{});
    // The default path was set without a trailing separator, and the instance's SavePath has one.
    EXPECT_EQ(CompressManager::compressBase()->SavePath, dir.Prefix());
    CompressManager::Dispose();
}

TEST(CompressManager, SharesOneInstanceUntilDisposed) {
    engine::Engine engine;
    CompressManager::Dispose();
    auto first = CompressManager::compressBase();
    EXPECT_EQ(first, CompressManager::compressBase());
    EXPECT_NE(dynamic_cast<LZ4Compress*>(first.get()), nullptr);
    CompressManager::Dispose();
    // The variable still holds the old instance, so the new one cannot turn up at the same address
    // and the comparison means something.
    EXPECT_NE(first, CompressManager::compressBase());

    // A facade task keeps its instance alive across a Dispose in the middle.
    TempFolder dir;
    Bytes raw = test::Words(2500000);
    ASSERT_TRUE(CompressManager::Compress(raw, dir / "in.lz4"));
    test::TaskStepper stepper(CompressManager::Decompress(dir / "in.lz4", dir / "out.bin"));
    // Two steps put the task under way but leave 2,500,000 bytes unfinished, so the Dispose falls
    // in the middle of its work.
    stepper.Step();
    stepper.Step();
    CompressManager::Dispose();
    stepper.Run();
    EXPECT_EQ(TempFolder::Read(dir / "out.bin"), raw);
    // Works right after a Dispose because the facade makes a new instance when one is needed.
    EXPECT_EQ(CompressManager::Decompress(TempFolder::Read(dir / "in.lz4")), raw);
    CompressManager::Dispose();
}

}  // namespace
}  // namespace rf
