/*
 * Checks how log entries become lines of text and how the static Log calls filter them and pass
 * them to the registered sinks. The first test formats entries directly, and the second sends
 * messages through Log to a capturing sink and a file sink together. Level, frame and sink list
 * are shared static state, so the second test undoes its changes before it compares results.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace rf::engine {
namespace {

TEST(LogTest, FileLinesCarryFrameLevelAndCleanedText) {
    // Tabs separate the fields, so a tab inside the text becomes a space. A line break, with \r\n
    // counted as one, is followed by a tab, which marks the next line as a continuation.
    struct Case {
        LogEntry entry;
        std::string line;
    } cases[] = {
        {{0, ELogLevel::Info, "boot"}, "0\tI\tboot\n"},
        {{12, ELogLevel::Warning, "a\tb"}, "12\tW\ta b\n"},
        {{3, ELogLevel::Error, "first\r\nsecond\nthird"}, "3\tE\tfirst\n\tsecond\n\tthird\n"},
        {{7, ELogLevel::Info, ""}, "7\tI\t\n"},
    };
    for (auto& c : cases) EXPECT_EQ(FileLogSink::Format(c.entry), c.line);
}

TEST(LogTest, LevelFilterAppliesToEverySinkAndFramesAreStamped) {
    auto capture = std::make_shared<CaptureLogSink>();
    auto path = std::filesystem::temp_directory_path() / ("rf_log_" + std::to_string(::getpid()) + ".log");
    auto file = std::make_shared<FileLogSink>(path);
    Log::AddSink(capture);
    Log::AddSink(file);
    Log::SetLevel(ELogLevel::Warning);
    Log::SetFrame(42);
    Log::Info("dropped");
    Log::Warning("kept");
    Log::Error("also kept");
    Log::SetLevel(ELogLevel::Info);
    Log::SetFrame(0);
    Log::RemoveSink(capture);
    Log::RemoveSink(file);
    // The file is read back below while the sink still exists, so its lines must be on disk first.
    file->Flush();

    auto entries = capture->Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].frame, 42u);
    EXPECT_EQ(entries[1].level, ELogLevel::Error);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "42\tW\tkept\n42\tE\talso kept\n");
    std::filesystem::remove(path);

    ELogLevel level;
    EXPECT_TRUE(Log::ParseLevel("warning", level));
    EXPECT_EQ(level, ELogLevel::Warning);
    // Level names match by exact case.
    EXPECT_FALSE(Log::ParseLevel("Warning", level));
}

}  // namespace
}  // namespace rf::engine
