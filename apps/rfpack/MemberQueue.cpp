/*
 * Turns queued members into served files, either on the caller's thread or on a pool of workers. A
 * member goes from waiting_ to inFlight_ when a worker takes it, Open reads it and cuts it into
 * pieces, RunPiece works on each piece without the lock, and whoever finishes the last piece calls
 * Complete, which serves the file and lets the member go. One mutex guards the queues, the
 * counters and the failure record, while reading, encoding and writing happen outside it. Members
 * start in the order they were added, and the failure handling relies on that.
 */
#include "MemberQueue.h"

#include <lz4hc.h>

#include <algorithm>
#include <span>

#include "core/formats/Md5Text.h"
#include "core/formats/ParallelChunkWriter.h"
#include "engine/AtomicFile.h"

namespace rfpack {

using rf::core::ChunkStreamWriter;

// The initializers build on one another, so the declaration order in the class matters: threads_,
// then blockSize_, then the two limits. Four jobs give a budget of 16 blocks and at most 8 members
// in flight.
MemberQueue::MemberQueue(unsigned jobs, std::size_t blockSize)
    : threads_(jobs == 0 ? rf::core::ParallelChunkWriter::DefaultThreads() : jobs),
      blockSize_(std::max(blockSize, ChunkStreamWriter::MIN_BLOCK_SIZE)),
      byteBudget_(4 * blockSize_ * threads_),
      maxInFlight_(2 * static_cast<std::size_t>(threads_)) {
    if (threads_ == 1) {
        inline_ = MakeScratch();
        return;
    }
    workers_.reserve(threads_);
    // The threads start in the body, when every field they use has been set up.
    for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Work(); });
}

MemberQueue::~MemberQueue() {
    {
        // The flag is set under the lock so that a worker which has just found nothing to do
        // cannot miss the wake-up. A worker busy with a piece finishes it before it sees the flag.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (auto& t : workers_) t.join();
}

MemberQueue::Scratch MemberQueue::MakeScratch() const {
    // The encoder sets its state up for every block, and the room grows to the largest block met.
    Scratch s;
    s.hcState = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(LZ4_sizeofStateHC()));
    return s;
}

void MemberQueue::AddFile(std::filesystem::path source, std::filesystem::path target, ECoding coding,
                          bool digest, Done done) {
    auto member = std::make_unique<Member>();
    std::error_code error;
    auto size = std::filesystem::file_size(source, error);
    member->sizeHint = error ? 0 : static_cast<std::size_t>(size);  // a read that fails says why
    member->source = std::move(source);
    member->target = std::move(target);
    member->coding = coding;
    member->digest = digest;
    member->done = std::move(done);
    Add(std::move(member));
}

void MemberQueue::AddBytes(std::string_view raw, std::filesystem::path target, ECoding coding, bool digest,
                           Done done) {
    auto member = std::make_unique<Member>();
    member->sizeHint = raw.size();
    member->raw = raw;
    member->target = std::move(target);
    member->coding = coding;
    member->digest = digest;
    member->done = std::move(done);
    Add(std::move(member));
}

void MemberQueue::Add(std::unique_ptr<Member> member) {
    // The index is taken without the lock, so members must be added from one thread. It records
    // the order that decides which failure counts.
    member->index = added_++;
    if (threads_ == 1) {
        // With one job an exception from reading, encoding or the handler goes straight to the
        // caller of AddFile or AddBytes, and failure_ stays unset.
        for (const Piece& piece : Open(*member)) RunPiece(piece, inline_);
        Serve(*member);
        return;
    }
    bool failed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        failed = static_cast<bool>(failure_);
        // Checking and queueing share one lock, otherwise a member could slip in after a failure
        // had emptied waiting_ and be started anyway.
        if (!failed) waiting_.push_back(std::move(member));
    }
    if (!failed) {
        work_.notify_one();
        return;
    }
    // An earlier member failed: nothing more is started, and its failure is the build's.
    Finish();
}

void MemberQueue::Finish() {
    if (threads_ == 1) return;
    Drain();
    // Once drained, nothing can change failure_ until the caller adds again. It is not cleared, so
    // a second call throws the same exception.
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_) std::rethrow_exception(failure_);
}

void MemberQueue::Drain() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return waiting_.empty() && inFlight_.empty(); });
}

bool MemberQueue::CanStartLocked() const {
    if (waiting_.empty()) return false;
    // Without this case a member larger than the whole budget would never start. With a budget of
    // 16 blocks and 15 in flight, a member of 2 blocks waits, and one of 40 starts once nothing
    // else is in flight.
    if (inFlight_.empty()) return true;
    return inFlight_.size() < maxInFlight_ && bytesInFlight_ + waiting_.front()->sizeHint <= byteBudget_;
}

void MemberQueue::Work() {
    Scratch scratch = MakeScratch();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !pieces_.empty() || CanStartLocked(); });
        if (stop_) return;
        Piece piece{nullptr, 0};
        bool run = true;
        // Pieces of members already started come before new members, so memory is given back
        // sooner.
        if (!pieces_.empty()) {
            piece = pieces_.front();
            pieces_.pop_front();
            // A member that failed, or follows one that did, is only counted down.
            run = !piece.member->error && piece.member->index < failedIndex_;
        } else {
            Member* member = waiting_.front().get();
            // The member moves to inFlight_ before the lock is dropped, so Drain never finds both
            // lists empty while it is being read.
            inFlight_.push_back(std::move(waiting_.front()));
            waiting_.pop_front();
            bytesInFlight_ += member->sizeHint;
            lock.unlock();
            std::vector<Piece> pieces;
            try {
                pieces = Open(*member);
            } catch (...) {
                lock.lock();
                FailLocked(*member, std::current_exception());
                lock.unlock();
            }
            lock.lock();
            // No pieces means that reading failed or that there is nothing to encode or digest, as
            // for a plain member without a digest. Complete tells the two apart by member->error.
            if (pieces.empty()) {
                lock.unlock();
                Complete(*member);
                lock.lock();
                continue;
            }
            // The count is set under the same lock that publishes the pieces, so no other worker
            // can count down first.
            member->piecesLeft = pieces.size();
            // The other pieces go first in line, so a member is done before the next one starts.
            pieces_.insert(pieces_.begin(), pieces.begin() + 1, pieces.end());
            if (pieces.size() > 1) work_.notify_all();
            piece = pieces.front();
        }
        Member& member = *piece.member;
        if (run) {
            lock.unlock();
            try {
                RunPiece(piece, scratch);
            } catch (...) {
                lock.lock();
                FailLocked(member, std::current_exception());
                lock.unlock();
            }
            lock.lock();
        }
        // Skipped pieces are counted too, so exactly one worker reaches zero and completes the
        // member. After Complete the reference is dead.
        if (--member.piecesLeft == 0) {
            lock.unlock();
            Complete(member);
            lock.lock();
        }
    }
}

std::vector<MemberQueue::Piece> MemberQueue::Open(Member& member) {
    if (!member.source.empty()) {
        // raw views owned, so owned must be filled first and left alone afterwards.
        member.owned = rf::engine::ReadFileBytes(member.source);
        member.raw = member.owned;
    }
    std::vector<Piece> pieces;
    if (member.coding == ECoding::Lz4) {
        // Blocks cut as the one-thread writer cuts them; an empty member is an empty stream.
        const std::size_t blocks = (member.raw.size() + blockSize_ - 1) / blockSize_;
        member.chunks.resize(blocks);
        for (std::size_t b = 0; b < blocks; ++b) pieces.push_back({&member, b});
    }
    if (member.digest) pieces.push_back({&member, DIGEST});
    return pieces;
}

void MemberQueue::RunPiece(const Piece& piece, Scratch& scratch) const {
    Member& member = *piece.member;
    if (piece.block == DIGEST) {
        member.md5 = rf::core::Md5Text::Of(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(member.raw.data()), member.raw.size()));
        return;
    }
    const std::size_t offset = piece.block * blockSize_;
    // The last block may be short: 250 bytes in blocks of 100 give sizes 100, 100 and 50.
    const std::size_t size = std::min(blockSize_, member.raw.size() - offset);
    const auto* data = reinterpret_cast<const std::uint8_t*>(member.raw.data()) + offset;
    if (scratch.room.size() < ChunkStreamWriter::HEADER_ROOM + size)
        scratch.room.resize(ChunkStreamWriter::HEADER_ROOM + size);
    auto encoded = ChunkStreamWriter::EncodeBlock(data, size, scratch.hcState.get(), scratch.room.data());
    Chunk& chunk = member.chunks[piece.block];
    chunk.stored = encoded.stored;
    // The bytes are copied out because the worker's next block overwrites the same room.
    chunk.head.assign(scratch.room.data() + encoded.offset,
                      scratch.room.data() + encoded.offset + encoded.length);
}

void MemberQueue::Serve(Member& member) const {
    std::string served;
    std::string_view bytes = member.raw;
    if (member.coding == ECoding::Lz4) {
        std::size_t total = 0;
        for (std::size_t b = 0; b < member.chunks.size(); ++b)
            total += member.chunks[b].head.size() +
                     (member.chunks[b].stored ? std::min(blockSize_, member.raw.size() - b * blockSize_) : 0);
        // A stored block counts its header plus its raw bytes, which are taken from raw below and
        // not from the chunk.
        served.reserve(total);
        for (std::size_t b = 0; b < member.chunks.size(); ++b) {
            Chunk& chunk = member.chunks[b];
            served.append(reinterpret_cast<const char*>(chunk.head.data()), chunk.head.size());
            if (chunk.stored) served.append(member.raw.substr(b * blockSize_, blockSize_));
            chunk.head = {};
        }
        bytes = served;
    }
    // The file is written before the handler runs, so a handler that throws fails a member whose
    // file is already there.
    rf::engine::WriteFileAtomic(member.target, bytes);
    if (member.done) member.done(Served{member.md5, member.raw.size(), bytes});
}

void MemberQueue::Complete(Member& member) {
    bool serve;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        serve = !member.error && member.index < failedIndex_;
    }
    if (serve) {
        try {
            Serve(member);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            FailLocked(member, std::current_exception());
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The same hint that was added at the start is taken off, so the count balances even if
        // the file's size has changed since.
        bytesInFlight_ -= member.sizeHint;
        auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                               [&member](const std::unique_ptr<Member>& m) { return m.get() == &member; });
        inFlight_.erase(it);  // the member is gone from here on
    }
    // All workers are woken because the freed room may let several members start.
    work_.notify_all();
    idle_.notify_all();
}

void MemberQueue::FailLocked(Member& member, std::exception_ptr error) {
    if (!member.error) member.error = error;
    // The lowest index wins: if member 5 fails and then member 3, the failure becomes that of 3,
    // and a later one of 7 changes nothing.
    if (member.index < failedIndex_) {
        failedIndex_ = member.index;
        failure_ = error;
    }
    // Everything still waiting was added after this member.
    waiting_.clear();
    idle_.notify_all();
}

}  // namespace rfpack
