#pragma once
// The engine log. Every entry carries the frame it was written in (0 before the first frame) and a
// level; sinks decide where it goes. The level filter applies to every sink.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rf::engine {

enum class ELogLevel : std::uint8_t { Info = 0, Warning = 1, Error = 2 };

struct LogEntry {
    std::uint64_t frame = 0;
    ELogLevel level = ELogLevel::Info;
    std::string text;
};

class LogSink {
  public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
    virtual void Flush() {}
};

class ProgressLine;

// Terminal: one entry per line on stderr (or the given descriptor), coloured by level when it is a
// terminal. It owns the status line drawn below the log there (off when not a terminal).
class TerminalLogSink final : public LogSink {
  public:
    explicit TerminalLogSink(int fd = 2);
    ~TerminalLogSink() override;
    void Write(const LogEntry& entry) override;
    static std::string Format(const LogEntry& entry, bool colour);
    const std::shared_ptr<ProgressLine>& StatusLine() const { return statusLine_; }

  private:
    bool colour_;
    std::shared_ptr<ProgressLine> statusLine_;
};

// File: "frame<TAB>I|W|E<TAB>text"; further lines of a multi-line text each start with a tab; a tab
// inside the text becomes a space and carriage returns are dropped.
class FileLogSink final : public LogSink {
  public:
    explicit FileLogSink(const std::filesystem::path& path);  // throws std::system_error
    ~FileLogSink() override;
    void Write(const LogEntry& entry) override;
    void Flush() override;
    static std::string Format(const LogEntry& entry);

  private:
    std::FILE* file_ = nullptr;
};

// Keeps every entry in memory, for tests.
class CaptureLogSink final : public LogSink {
  public:
    void Write(const LogEntry& entry) override;
    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Texts() const;
    bool Contains(std::string_view text) const;
    void Clear();

  private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

class Log {
  public:
    static void Info(std::string_view text) { Write(ELogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(ELogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(ELogLevel::Error, text); }
    static void Write(ELogLevel level, std::string_view text);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();
    static void SetLevel(ELogLevel level);
    static ELogLevel Level();
    static void Flush();

    // The engine sets this at the start of every frame; the log stamps entries with it.
    static void SetFrame(std::uint64_t frame);
    static std::uint64_t Frame();

    // Parses "info", "warning", "error"; false for anything else.
    static bool ParseLevel(std::string_view text, ELogLevel& level);
};

}  // namespace rf::engine
