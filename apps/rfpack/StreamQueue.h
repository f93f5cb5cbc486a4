#pragma once
// The files a server tree serves as LZ4 streams, compressed on every worker of one pool (the pool of
// `rfpack lz4 pack`) in the order they are queued. Each file is written, and its handler told its
// served bytes, once its last chunk is out; small files thus keep every core busy as well as large
// ones, and each stream is byte for byte what one thread writes.
//
//     StreamQueue queue(jobs);
//     queue.Add(root / "Jma/Hero.jmxa.lz4", raw, [&](const std::string& served) { size = served.size(); });
//     queue.Finish();  // every file is written once this returns
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/formats/ParallelChunkWriter.h"

namespace rfpack {

class StreamQueue {
  public:
    using Done = std::function<void(const std::string& served)>;

    // jobs 0 means one per core.
    explicit StreamQueue(unsigned jobs);

    // Queues raw to be served at path (written crash-safely, its folders made as needed).
    void Add(std::filesystem::path path, std::string_view raw, Done done = {});
    // Returns once every queued file is written.
    void Finish();

  private:
    struct Pending {
        std::filesystem::path path;
        Done done;
    };
    void EndOfStream();

    std::string current_;  // the served bytes of the oldest file still in flight
    std::deque<Pending> pending_;
    rf::core::ParallelChunkWriter writer_;
};

}  // namespace rfpack
