#pragma once
// One log: its sinks, its level filter and the frame it stamps entries with. Each engine keeps one
// among its services, so a run's sinks end with the run. Logs nest: while one is open it is where
// Log writes, and an entry that passes its level also goes on to the log that was open before it
// (a test's capture sees the runs it starts). Outside every log, entries go to a process log that
// has no sinks unless a tool or a test gives it some.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Log.h"

namespace rf::engine {

class LogService {
  public:
    LogService();
    LogService(const LogService&) = delete;
    LogService& operator=(const LogService&) = delete;
    // Flushes its sinks and makes the enclosing log current again.
    ~LogService();

    // The innermost open log, or the process log when none is open. Safe from any thread.
    static LogService& Current();

    void Write(const LogEntry& entry);
    void AddSink(std::shared_ptr<LogSink> sink);
    void RemoveSink(const std::shared_ptr<LogSink>& sink);
    void ClearSinks();
    void Flush();
    void SetLevel(ELogLevel level) { level_.store(level, std::memory_order_relaxed); }
    ELogLevel Level() const { return level_.load(std::memory_order_relaxed); }
    void SetFrame(std::uint64_t frame) { frame_.store(frame, std::memory_order_relaxed); }
    std::uint64_t Frame() const { return frame_.load(std::memory_order_relaxed); }

  private:
    struct ProcessLog {};
    explicit LogService(ProcessLog);

    std::mutex mutex_;
    std::vector<std::shared_ptr<LogSink>> sinks_;
    std::atomic<ELogLevel> level_{ELogLevel::Info};
    std::atomic<std::uint64_t> frame_{0};
    LogService* previous_ = nullptr;  // the log open before this one (null: none)
    LogService* outer_ = nullptr;     // where entries go on to: the previous log, or the process log
};

}  // namespace rf::engine
