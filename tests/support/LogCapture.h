#pragma once
// Captures the engine log for as long as it lives, with the questions tests ask of it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Log.h"

namespace rf::test {

class LogCapture {
  public:
    LogCapture() : sink_(std::make_shared<engine::CaptureLogSink>()) { engine::Log::AddSink(sink_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { engine::Log::RemoveSink(sink_); }

    std::vector<engine::LogEntry> Entries() const { return sink_->Entries(); }
    void Clear() { sink_->Clear(); }

    // A line at this level that contains the part.
    bool Logged(engine::ELogLevel level, std::string_view part) const {
        for (const auto& e : sink_->Entries()) {
            if (e.level == level && e.text.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Every line at this level, exactly.
    std::vector<std::string> Lines(engine::ELogLevel level) const {
        std::vector<std::string> out;
        for (const auto& e : sink_->Entries()) {
            if (e.level == level) out.push_back(e.text);
        }
        return out;
    }
    // The frames in which a line with exactly this text was written.
    std::vector<std::uint64_t> FramesOf(std::string_view text) const {
        std::vector<std::uint64_t> frames;
        for (const auto& e : sink_->Entries()) {
            if (e.text == text) frames.push_back(e.frame);
        }
        return frames;
    }
    // The error lines joined, for failure messages.
    std::string Errors() const {
        std::string out;
        for (const auto& line : Lines(engine::ELogLevel::Error)) out += line + "\n";
        return out;
    }
    std::size_t ErrorCount() const { return Lines(engine::ELogLevel::Error).size(); }

    const std::shared_ptr<engine::CaptureLogSink>& Sink() const { return sink_; }

  private:
    std::shared_ptr<engine::CaptureLogSink> sink_;
};

}  // namespace rf::test
