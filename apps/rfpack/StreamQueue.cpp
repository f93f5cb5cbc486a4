/*
 * Runs each added buffer through one chunk writer as its own stream and saves the result to the
 * path at the front of pending_ when that stream ends.
 */
#include "StreamQueue.h"

#include "engine/AtomicFile.h"

namespace rfpack {

StreamQueue::StreamQueue(unsigned jobs)
    : writer_([this](const std::uint8_t* d,
                     std::size_t n) { current_.append(reinterpret_cast<const char*>(d), n); },
              jobs) {
    writer_.SetStreamEnd([this] { EndOfStream(); });
}

void StreamQueue::Add(std::filesystem::path path, std::string_view raw, Done done) {
    // Goes in before the bytes do, because EndOfStream takes the front entry when the stream ends.
    pending_.push_back({std::move(path), std::move(done)});
    writer_.Write(raw.data(), raw.size());
    writer_.EndStream();
}

void StreamQueue::Finish() {
    writer_.Flush();
}

void StreamQueue::EndOfStream() {
    Pending next = std::move(pending_.front());
    pending_.pop_front();
    std::filesystem::create_directories(next.path.parent_path());
    rf::engine::WriteFileAtomic(next.path, current_);
    if (next.done) next.done(current_);
    current_.clear();
}

}  // namespace rfpack
