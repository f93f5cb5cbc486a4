#include "engine/LogService.h"

#include <algorithm>

namespace rf::engine {
namespace {

std::atomic<LogService*> current{nullptr};

}  // namespace

LogService::LogService(ProcessLog) {}

LogService::LogService() : previous_(current.load(std::memory_order_acquire)), outer_(&Current()) {
    current.store(this, std::memory_order_release);
}

LogService::~LogService() {
    Flush();
    // Logs close in the reverse of their opening; the enclosing one takes over again.
    LogService* expected = this;
    current.compare_exchange_strong(expected, previous_, std::memory_order_acq_rel);
}

LogService& LogService::Current() {
    // The process log lives through static destruction, so late entries still have somewhere to go.
    static LogService* process = new LogService(ProcessLog{});
    LogService* open = current.load(std::memory_order_acquire);
    return open ? *open : *process;
}

void LogService::Write(const LogEntry& entry) {
    if (entry.level < Level()) return;
    {
        std::lock_guard lock(mutex_);
        for (auto& sink : sinks_) sink->Write(entry);
    }
    if (outer_) outer_->Write(entry);
}

void LogService::AddSink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(mutex_);
    sinks_.push_back(std::move(sink));
}

void LogService::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(mutex_);
    std::erase(sinks_, sink);
}

void LogService::ClearSinks() {
    std::lock_guard lock(mutex_);
    for (auto& sink : sinks_) sink->Flush();
    sinks_.clear();
}

void LogService::Flush() {
    std::lock_guard lock(mutex_);
    for (auto& sink : sinks_) sink->Flush();
}

}  // namespace rf::engine
