/*
 * Formats log entries for a terminal, a file or memory, and passes the static Log calls on to
 * whichever LogService is current at that moment. An entry starts in Log::Write, gets its frame
 * there, and reaches each sink's Write through the service. The sinks keep their own output state,
 * while level, frame and the sink list belong to the service, so settings made through Log last
 * only as long as that service is current.
 */
#include "engine/Log.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/LogService.h"
#include "engine/ProgressLine.h"

namespace rf::engine {
namespace {

char LevelLetter(ELogLevel level) {
    switch (level) {
        case ELogLevel::Warning:
            return 'W';
        case ELogLevel::Error:
            return 'E';
        default:
            return 'I';
    }
}

}  // namespace

TerminalLogSink::TerminalLogSink(int fd)
    : colour_(::isatty(fd) != 0), statusLine_(std::make_shared<ProgressLine>(fd)) {}

TerminalLogSink::~TerminalLogSink() = default;

std::string TerminalLogSink::Format(const LogEntry& entry, bool colour) {
    const char* start = "";
    const char* end = "";
    if (colour) {
        end = "\x1b[0m";
        start = entry.level == ELogLevel::Error     ? "\x1b[31m"
                : entry.level == ELogLevel::Warning ? "\x1b[33m"
                                                    : "";
        // Info has no start code, so the reset is dropped as well and the line stays free of
        // escapes.
        if (!*start) end = "";
    }
    std::string out = start;
    // A warning in frame 12 begins with "[12 W] ".
    out += "[" + std::to_string(entry.frame) + " " + LevelLetter(entry.level) + "] ";
    out += entry.text;
    out += end;
    out.push_back('\n');
    return out;
}

void TerminalLogSink::Write(const LogEntry& entry) {
    // Through the status line, which steps aside for the log line and comes back below it.
    statusLine_->WriteAbove(Format(entry, colour_));
}

FileLogSink::FileLogSink(const std::filesystem::path& path) {
    // Mode "w" empties a file that already exists, so each sink starts a new log.
    file_ = std::fopen(path.c_str(), "w");
    if (!file_)
        throw std::system_error(errno, std::generic_category(), "cannot open log file " + path.string());
}

FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}

// Frame 7, Info and the text "a", newline, "b" give two lines: 7, tab, I, tab, a; then tab, b. A
// line that starts with a tab therefore continues the entry above it.
std::string FileLogSink::Format(const LogEntry& entry) {
    std::string out = std::to_string(entry.frame);
    out.push_back('\t');
    out.push_back(LevelLetter(entry.level));
    out.push_back('\t');
    for (char c : entry.text) {
        if (c == '\r') continue;
        if (c == '\t') {
            out.push_back(' ');
        } else if (c == '\n') {
            out += "\n\t";
        } else {
            out.push_back(c);
        }
    }
    out.push_back('\n');
    return out;
}

void FileLogSink::Write(const LogEntry& entry) {
    auto line = Format(entry);
    std::fwrite(line.data(), 1, line.size(), file_);
    // Line by line: a run that ends without unwinding (a second signal, a crash) keeps what it logged.
    std::fflush(file_);
}

void FileLogSink::Flush() {
    std::fflush(file_);
}

void CaptureLogSink::Write(const LogEntry& entry) {
    // The service's lock covers its calls to Write but not a test reading the entries from another
    // thread, so the sink needs its own mutex.
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
}

// Returns a copy, which stays valid while later writes grow the vector.
std::vector<LogEntry> CaptureLogSink::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> CaptureLogSink::Texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (auto& e : entries_) out.push_back(e.text);
    return out;
}

bool CaptureLogSink::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.text.find(text) != std::string::npos) return true;
    return false;
}

void CaptureLogSink::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

void Log::Write(ELogLevel level, std::string_view text) {
    // Fetched once, so that the level, the frame and the destination all come from the same log
    // even if another opens meanwhile.
    auto& log = LogService::Current();
    // The service tests the level again; testing here first avoids building a string for an entry
    // that would be dropped.
    if (level < log.Level()) return;
    log.Write(LogEntry{log.Frame(), level, std::string(text)});
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    LogService::Current().AddSink(std::move(sink));
}
void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogService::Current().RemoveSink(sink);
}
void Log::ClearSinks() {
    LogService::Current().ClearSinks();
}
void Log::SetLevel(ELogLevel level) {
    // Changes the innermost open log only. An enclosing log keeps its own level and filters what
    // is passed on to it.
    LogService::Current().SetLevel(level);
}
ELogLevel Log::Level() {
    return LogService::Current().Level();
}
void Log::Flush() {
    LogService::Current().Flush();
}
void Log::SetFrame(std::uint64_t frame) {
    LogService::Current().SetFrame(frame);
}
std::uint64_t Log::Frame() {
    return LogService::Current().Frame();
}

// Matches exact lower-case words. On false, level keeps the value the caller gave it.
bool Log::ParseLevel(std::string_view text, ELogLevel& level) {
    if (text == "info") {
        level = ELogLevel::Info;
    } else if (text == "warning") {
        level = ELogLevel::Warning;
    } else if (text == "error") {
        level = ELogLevel::Error;
    } else {
        return false;
    }
    return true;
}

}  // namespace rf::engine
