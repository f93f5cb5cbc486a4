/*
 * Runs the LZ4 codec on real files in a fresh folder and compares its output with a reference
 * stream made directly by the chunk writer. It covers whole calls, which report failure through a
 * false result and LastError or by throwing, and resumable tasks, which are driven by calling
 * MoveNext until it returns false. Throughout, a file must appear under its final name only when
 * it is complete, and a failed or dropped run must leave nothing new behind.
 */
#include "client/formats/LZ4Compress.h"

#include <gtest/gtest.h>

#include "core/formats/ChunkStreamWriter.h"
#include "core/formats/FormatError.h"
#include "support/Bytes.h"
#include "support/TaskStepper.h"
#include "support/TempFolder.h"

namespace rf {
namespace {

using test::Bytes;
using test::TempFolder;

// Collects the writer's output through its callback. The data goes in with a single Write, and the
// Flush pushes out whatever the writer still holds before the result is returned.
Bytes Stream(const Bytes& raw) {
    Bytes out;
    core::ChunkStreamWriter w(
        [&out](const std::uint8_t* d, std::size_t n) { out.insert(out.end(), d, d + n); });
    w.Write(raw);
    w.Flush();
    return out;
}

TEST(LZ4Compress, CompressesFilesAndBytesIntoChunkStreams) {
    TempFolder dir;
    LZ4Compress codec;
    // Half of each input is words and the rest noise, so both compressible and incompressible data
    // pass through. Size 1 gives no words and one byte of noise; 2097152 is exactly 2 MiB, and
    // 2500000 is not a whole number of MiB.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{2097152}, std::size_t{2500000}}) {
        Bytes raw = test::Words(size / 2);
        Bytes noise = test::Noise(size - raw.size());
        raw.insert(raw.end(), noise.begin(), noise.end());
        TempFolder::Write(dir / "in.bin", raw);
        ASSERT_TRUE(codec.Compress(dir / "in.bin", dir / "a.lz4")) << codec.LastError();
        ASSERT_TRUE(codec.Compress(raw, dir / "b.lz4")) << codec.LastError();
        // The file path reads in steps of 1,000,000, the bytes path in one go: same chunks.
        EXPECT_EQ(TempFolder::Read(dir / "a.lz4"), Stream(raw)) << size;
        EXPECT_EQ(TempFolder::Read(dir / "b.lz4"), Stream(raw)) << size;
        EXPECT_EQ(codec.Decompress(TempFolder::Read(dir / "a.lz4")), raw) << size;
        ASSERT_TRUE(codec.DecompressCheck(TempFolder::Read(dir / "b.lz4"), dir / "out.bin"));
        EXPECT_EQ(TempFolder::Read(dir / "out.bin"), raw);
    }
    EXPECT_FALSE(codec.Compress(dir / "missing", dir / "c.lz4"));
    EXPECT_NE(codec.LastError().find("missing"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "c.lz4"));
}

TEST(LZ4Compress, FailedDecompressCheckLeavesNoFile) {
    TempFolder dir;
    LZ4Compress codec;
    Bytes stream = Stream(test::Words(3000000));
    Bytes cut(stream.begin(), stream.end() - 10);
    TempFolder::Write(dir / "old.bin", Bytes{1, 2, 3});
    // The same cut stream is tried on a new name and on an existing file, and the old file must
    // keep its three bytes.
    EXPECT_FALSE(codec.DecompressCheck(cut, dir / "new.bin"));
    EXPECT_EQ(codec.LastError(), core::UNEXPECTED_END_TEXT);
    EXPECT_FALSE(codec.DecompressCheck(cut, dir / "old.bin"));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"old.bin"});  // no partial file, no temporary
    EXPECT_EQ(TempFolder::Read(dir / "old.bin"), (Bytes{1, 2, 3}));
    EXPECT_FALSE(codec.DecompressCheck(stream, dir / "no/such/folder.bin"));
    // The in-memory call has no result flag, so it throws where DecompressCheck returns false.
    EXPECT_THROW(codec.Decompress(cut), core::FormatError);
}

TEST(LZ4Compress, ResumableDecompressionWritesOneBufferPerStep) {
    TempFolder dir;
    LZ4Compress codec;
    Bytes raw = test::Words(2500000);
    Bytes stream = Stream(raw);
    TempFolder::Write(dir / "in.lz4", stream);
    for (bool fromFile : {false, true}) {
        auto task = fromFile ? codec.Decompress(dir / "in.lz4", dir / "out.bin")
                             : codec.Decompress(stream, dir / "out.bin");
        std::vector<std::uint64_t> written;
        // Gives the current size of the temporary file, found by its name, which begins with a dot
        // and the target's name; 0 if there is none.
        auto temp = [&] {
            for (auto& name : dir.Names()) {
                if (name.rfind(".out.bin", 0) == 0) return std::filesystem::file_size(dir.Path() / name);
            }
            return std::uintmax_t{0};
        };
        while (task.MoveNext()) {
            EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
            written.push_back(temp());
        }
        // After each step that returns true, the temporary has grown by up to 1,000,000 bytes. The
        // fourth MoveNext returns false, and by then the file stands under its real name.
        EXPECT_EQ(written, (std::vector<std::uint64_t>{1000000, 2000000, 2500000})) << fromFile;
        EXPECT_EQ(TempFolder::Read(dir / "out.bin"), raw);
        std::filesystem::remove(dir / "out.bin");
    }
    // An empty stream makes an empty file on the first step.
    auto empty = codec.Decompress(Bytes{}, dir / "empty.bin");
    EXPECT_FALSE(empty.MoveNext());
    EXPECT_EQ(std::filesystem::file_size(dir / "empty.bin"), 0u);
}

TEST(LZ4Compress, FailedOrAbandonedResumableDecompressionLeavesNoFile) {
    TempFolder dir;
    LZ4Compress codec;
    Bytes stream = Stream(test::Words(3000000));
    {
        // Destroying an unfinished task must remove its temporary file, with no call to cancel it.
        auto task = codec.Decompress(stream, dir / "out.bin");
        ASSERT_TRUE(task.MoveNext());
    }  // dropped by its scheduler after one step
    EXPECT_TRUE(dir.Names().empty());

    Bytes cut(stream.begin(), stream.end() - 10);
    auto task = codec.Decompress(cut, dir / "out.bin");
    try {
        while (task.MoveNext()) {
        }
        ADD_FAILURE() << "no error";
    } catch (const core::FormatError& e) {
        EXPECT_STREQ(e.what(), core::UNEXPECTED_END_TEXT);
    }
    // Assigning an empty task destroys the failed one, so the folder is checked once nothing of it
    // is left.
    task = {};
    EXPECT_TRUE(dir.Names().empty());

    // Creating the task does not touch the missing input; the error comes out of the first
    // MoveNext.
    auto missing = codec.Decompress(dir / "missing.lz4", dir / "out.bin");
    EXPECT_THROW(missing.MoveNext(), std::system_error);
    EXPECT_TRUE(dir.Names().empty());
}

}  // namespace
}  // namespace rf
