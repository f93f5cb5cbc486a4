/*
 * Compresses blocks on several threads while delivering their chunks in the order they were
 * written. Write copies bytes into slots of a ring; Submit queues a filled slot and advances
 * tail_, a worker encodes it, and EmitOldest waits for the slot at head_, sends it to the sink and
 * frees it. mutex_ guards the queue, the stop flag and the handover of results. Flush must come
 * before destruction for everything to be delivered.
 */
#include "core/formats/ParallelChunkWriter.h"

#include <lz4hc.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace rf::core {

unsigned ParallelChunkWriter::DefaultThreads() {
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

ParallelChunkWriter::ParallelChunkWriter(Sink sink, unsigned threads, std::size_t blockSize)
    : sink_(std::move(sink)),
      threads_(threads == 0 ? DefaultThreads() : threads),
      blockSize_(std::max(blockSize, ChunkStreamWriter::MIN_BLOCK_SIZE)) {
    if (blockSize_ > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) {
        throw std::invalid_argument("chunk block size too large for LZ4");
    }
    // Two blocks per worker: one being compressed, one waiting, while the caller fills the next.
    slots_.resize(threads_ == 1 ? 1 : 2 * static_cast<std::size_t>(threads_));
    // A single thread means no workers: Submit encodes on the caller's thread with this one state.
    if (threads_ == 1) {
        hcState_ = std::make_unique<char[]>(static_cast<std::size_t>(LZ4_sizeofStateHC()));
        return;
    }
    workers_.reserve(threads_);
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
}

ParallelChunkWriter::~ParallelChunkWriter() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        // Blocks still queued are dropped. A worker in the middle of a block finishes it, then
        // sees stop_ and leaves, so the joins below wait for at most one block per worker.
        queue_.clear();
    }
    work_.notify_all();
    for (auto& t : workers_) t.join();
}

void ParallelChunkWriter::Work() {
    auto state = std::make_unique<char[]>(static_cast<std::size_t>(LZ4_sizeofStateHC()));
    for (;;) {
        Slot* slot = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            slot = queue_.front();
            queue_.pop_front();
        }
        // The slot is this worker's alone until it is marked done.
        auto encoded =
            ChunkStreamWriter::EncodeBlock(slot->in.data(), slot->fill, state.get(), slot->room.data());
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The result is stored under the same lock as done, so a caller that sees done also
            // sees a complete encoded.
            slot->encoded = encoded;
            slot->done = true;
        }
        finished_.notify_all();
    }
}

void ParallelChunkWriter::Write(std::span<const std::uint8_t> bytes) {
    bytesIn_ += bytes.size();
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        Slot& slot = Filling();
        // The ring is full, so the oldest chunk has to leave before this slot can take bytes. This
        // also bounds memory: 4 threads have 8 slots, however much is written.
        if (slot.busy) {
            EmitOldest();
            continue;
        }
        if (slot.in.size() != blockSize_) slot.in.resize(blockSize_);
        std::size_t n = std::min(left, blockSize_ - slot.fill);
        std::memcpy(slot.in.data() + slot.fill, p, n);
        slot.fill += n;
        p += n;
        left -= n;
        if (slot.fill == blockSize_) Submit();
    }
}

void ParallelChunkWriter::Flush() {
    if (Filling().fill > 0 && !Filling().busy) Submit();
    while (head_ != tail_) EmitOldest();
}

void ParallelChunkWriter::EndStream() {
    if (Filling().fill > 0 && !Filling().busy) Submit();
    if (head_ != tail_) {
        // The end is attached to the newest submitted block, so its callback runs only after that
        // block's chunk is out. It is a count because several streams may end with no block
        // between them.
        ++slots_[(tail_ - 1) % slots_.size()].streamEnds;
    } else if (streamEnd_) {
        // Nothing in flight: every chunk of the stream has already left.
        streamEnd_();
    }
}

void ParallelChunkWriter::Submit() {
    Slot& slot = Filling();
    // Grows to a full block even if this one is partial, so a slot's room is allocated only once.
    if (slot.room.size() < ChunkStreamWriter::HEADER_ROOM + slot.fill) {
        slot.room.resize(ChunkStreamWriter::HEADER_ROOM + blockSize_);
    }
    slot.busy = true;
    ++tail_;
    if (threads_ == 1) {
        slot.encoded =
            ChunkStreamWriter::EncodeBlock(slot.in.data(), slot.fill, hcState_.get(), slot.room.data());
        slot.done = true;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        slot.done = false;
        queue_.push_back(&slot);
    }
    work_.notify_one();
}

void ParallelChunkWriter::EmitOldest() {
    Slot& slot = slots_[head_ % slots_.size()];
    if (threads_ > 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Waits for this very slot, even if later ones are finished, which is what keeps the
        // chunks in order.
        finished_.wait(lock, [&slot] { return slot.done; });
    }
    Emit(slot);
    // Copied out so that the slot is reset and head_ advanced before any callback runs.
    unsigned ends = slot.streamEnds;
    slot.fill = 0;
    slot.busy = false;
    slot.done = false;
    slot.streamEnds = 0;
    ++head_;
    for (; ends > 0; --ends)
        if (streamEnd_) streamEnd_();
}

void ParallelChunkWriter::Emit(Slot& slot) {
    const auto& e = slot.encoded;
    sink_(slot.room.data() + e.offset, e.length);
    bytesOut_ += e.length;
    if (e.stored) {
        // The raw bytes come from the slot's input buffer, which is why a slot stays busy until
        // its chunk is emitted.
        sink_(slot.in.data(), slot.fill);
        bytesOut_ += slot.fill;
    }
}

}  // namespace rf::core
