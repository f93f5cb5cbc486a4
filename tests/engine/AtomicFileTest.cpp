/*
 * Checks file replacement that shows either the old content or the whole new content under the
 * real name. A writer collects data in a temporary file in the target's own folder, Commit puts it
 * in place, and a writer destroyed without Commit leaves the target as it was. The tests observe
 * this from outside by reading the target and counting the entries of a scratch folder, which must
 * drop back to one when the temporary is gone.
 */
#include "engine/AtomicFile.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

namespace rf::engine {
namespace {

class AtomicFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = std::filesystem::temp_directory_path() / ("rf_atomic_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Counts direct entries only, folders included, without descending into them.
    std::size_t FilesIn() const {
        std::size_t n = 0;
        for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_)) ++n;
        return n;
    }
    std::filesystem::path dir_;
};

TEST_F(AtomicFileTest, TargetChangesOnlyOnCommit) {
    auto target = dir_ / "list.dat";
    WriteFileAtomic(target, std::string_view("old"));
    {
        AtomicFileWriter w(target);
        w.Write(std::string_view("new content"));
        EXPECT_EQ(ReadFileBytes(target), "old") << "nothing under the real name before the commit";
        // Abandoned: the writer goes out of scope without committing.
    }
    EXPECT_EQ(ReadFileBytes(target), "old");
    EXPECT_EQ(FilesIn(), 1u) << "the temporary is gone";

    AtomicFileWriter w(target);
    w.Write(std::string_view("new content"));
    w.Commit();
    EXPECT_EQ(ReadFileBytes(target), "new content");
    EXPECT_EQ(FilesIn(), 1u);
}

TEST_F(AtomicFileTest, TargetsWithTheLongestLegalNamesGetLegalTemporaries) {
    // 255 bytes: plain letters, and three-byte UTF-8 characters (85 of them) whose temporary must be cut
    // between characters.
    std::string cjk;
    for (int i = 0; i < 85; ++i) cjk += "\xE6\xB1\x9F";
    for (const std::string& name : {std::string(255, 'n'), std::string(254, 'n'), cjk}) {
        auto target = dir_ / name;
        AtomicFileWriter w(target);
        w.Write(std::string_view("whole"));
        // The target does not exist yet, so the entry seen here is the temporary.
        for (auto& e : std::filesystem::directory_iterator(dir_)) {
            auto temp = e.path().filename().string();
            EXPECT_LE(temp.size(), 255u);
            // The temporary keeps a whole-character prefix of the name.
            std::string kept = temp.substr(1, temp.find(".tmp") - 1);
            EXPECT_EQ(name.rfind(kept, 0), 0u);
            if (name == cjk) {
                EXPECT_EQ(kept.size() % 3, 0u) << "cut inside a character";
            }
        }
        w.Commit();
        EXPECT_EQ(ReadFileBytes(target), "whole");
        EXPECT_EQ(FilesIn(), 1u);
        // Empties the folder again, so the next name's loop meets only its own temporary.
        std::filesystem::remove(target);
    }
}

TEST_F(AtomicFileTest, FailuresAreReportedAndLeaveNothingBehind) {
    EXPECT_THROW(AtomicFileWriter(dir_ / "missing" / "x"), std::system_error);
    EXPECT_THROW(ReadFileBytes(dir_ / "none"), std::system_error);
    // Renaming over a folder fails at commit; the folder stays and no temporary is left.
    std::filesystem::create_directories(dir_ / "folder" / "inside");
    // Opening the writer succeeds, since the parent exists. Only the final rename meets the folder
    // in the way.
    AtomicFileWriter w(dir_ / "folder");
    w.Write(std::string_view("x"));
    EXPECT_THROW(w.Commit(), std::system_error);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "folder"));
    // The one entry is the folder itself. The writer is still in scope here, so the failed Commit
    // has already removed the temporary, not the destructor.
    EXPECT_EQ(FilesIn(), 1u);
}

TEST_F(AtomicFileTest, AppendedLinesAreWhole) {
    auto record = dir_ / "Jma.dat";
    // The first call also creates the file, and each call adds the line break itself.
    AppendLine(record, "a.jmxa|0123");
    AppendLine(record, "b.jmxa|4567");
    EXPECT_EQ(ReadFileBytes(record), "a.jmxa|0123\nb.jmxa|4567\n");
}

}  // namespace
}  // namespace rf::engine
