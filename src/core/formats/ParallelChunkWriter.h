#pragma once
// Writes the LZ4 chunk stream on several cores: the same bytes ChunkStreamWriter writes, byte for byte,
// whatever the thread count. Bytes fed in are cut into blocks exactly as the one-thread writer cuts
// them; each full block goes to whichever worker is free, and the chunks leave through the sink in
// block order, on the thread that calls Write or Flush (the sink needs no locking).
//
//     ParallelChunkWriter writer([&file](const std::uint8_t* d, std::size_t n) { file.Write(d, n); });
//     while (std::size_t n = input.Read(buf, size)) writer.Write(buf, n);
//     writer.Flush();  // every chunk is in the sink once this returns
//
// Several streams can go through one writer back to back, sharing its workers: EndStream() cuts the
// stream being written after its last byte, and the stream-end handler runs once that stream's last
// chunk has gone through the sink, in stream order, on the emitting thread. Each stream comes out byte
// for byte as a writer of its own would write it (an empty stream is no bytes at all).
//
//     writer.SetStreamEnd([&] { files.front().Write(pending); pending.clear(); files.pop_front(); });
//     for (auto& f : files) { writer.Write(f.raw); writer.EndStream(); }
//     writer.Flush();
//
// At most two blocks per worker are in flight, so memory stays at about 4 × block size × threads. With
// one thread the blocks are compressed on the caller's thread and no worker is started. An exception
// from the sink leaves Write or Flush; the writer can then only be destroyed. Destroying it stops the
// workers and drops what was not flushed.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "core/formats/ChunkStreamWriter.h"

namespace rf::core {

class ParallelChunkWriter {
  public:
    using Sink = ChunkStreamWriter::Sink;

    // threads 0 means one per core.
    explicit ParallelChunkWriter(Sink sink, unsigned threads = 0,
                                 std::size_t blockSize = ChunkStreamWriter::DEFAULT_BLOCK_SIZE);
    ~ParallelChunkWriter();
    ParallelChunkWriter(const ParallelChunkWriter&) = delete;
    ParallelChunkWriter& operator=(const ParallelChunkWriter&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    void Write(const void* data, std::size_t size) {
        Write(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
    }
    // Emits every block still in flight and whatever is buffered (nothing when the buffer is empty),
    // and returns once all of it went through the sink.
    void Flush();
    // Ends the stream being written here without waiting for it: its short last block goes to the
    // workers like any other, and what is written next starts a new stream.
    void EndStream();
    // Runs after the last chunk of each ended stream has gone through the sink.
    using StreamEnd = std::function<void()>;
    void SetStreamEnd(StreamEnd handler) { streamEnd_ = std::move(handler); }

    unsigned Threads() const { return threads_; }
    std::size_t BlockSize() const { return blockSize_; }
    std::uint64_t BytesIn() const { return bytesIn_; }
    std::uint64_t BytesOut() const { return bytesOut_; }

    // The thread count `0` stands for.
    static unsigned DefaultThreads();

  private:
    struct Slot {
        std::vector<std::uint8_t> in;    // the block
        std::size_t fill = 0;            // bytes of it
        std::vector<std::uint8_t> room;  // its chunk, as ChunkStreamWriter::EncodeBlock leaves it
        ChunkStreamWriter::Encoded encoded;
        bool busy = false;        // handed to the workers and not yet emitted
        bool done = false;        // compressed
        unsigned streamEnds = 0;  // streams that end with this block
    };

    Slot& Filling() { return slots_[tail_ % slots_.size()]; }
    void Submit();
    void EmitOldest();
    void Emit(Slot& slot);
    void Work();

    Sink sink_;
    StreamEnd streamEnd_;
    unsigned threads_;
    std::size_t blockSize_;
    std::vector<Slot> slots_;  // a ring: [head_, tail_) in flight, tail_ filling
    std::size_t head_ = 0, tail_ = 0;
    std::unique_ptr<char[]> hcState_;  // the caller's own, with one thread

    std::mutex mutex_;
    std::condition_variable work_, finished_;
    std::deque<Slot*> queue_;
    bool stop_ = false;
    std::vector<std::thread> workers_;

    std::uint64_t bytesIn_ = 0;
    std::uint64_t bytesOut_ = 0;
};

}  // namespace rf::core
