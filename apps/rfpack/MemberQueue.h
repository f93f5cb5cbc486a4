#pragma once
// The files a server tree serves, each read, digested, compressed and written on a pool of workers
// while the caller goes on through the manifest. A member is a file of the content (or bytes the caller
// holds) that becomes one served file: as it is, or as an LZ4 chunk stream cut into blocks exactly as
// `rfpack lz4 pack` cuts them, so each served stream is byte for byte what one thread writes. A member
// of several blocks has its blocks compressed on several workers; small members keep every core busy
// by going to the workers whole.
//
//     MemberQueue queue(jobs);
//     queue.AddFile(dir / "Hero.jmxa", root / "Jma/Hero.jmxa.lz4", MemberQueue::ECoding::Lz4, true,
//                   [&line](const MemberQueue::Served& s) { line.md5 = s.md5; });
//     queue.Finish();  // every file is written and every handler has run once this returns
//
// The served file is written crash-safely (engine/AtomicFile.h) into a folder the caller has made,
// and then its handler runs, on the worker that finished it: handlers of different members run at the
// same time, so each must touch only its own member's record. With one job everything happens on the
// caller's thread, inside Add.
//
// Failures: the first member (in the order added) whose read, write or handler threw decides. Members
// added after it are not started or, when already in flight, write nothing; those before it still
// finish (and one of them may fail first). Finish, or the next Add, throws the deciding member's
// exception once every worker is idle. No served file is ever left half written.
// Memory: at most two members per worker in flight, and no new one while those in flight hold more
// than four blocks per worker (one member is always let through, however large).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/formats/ChunkStreamWriter.h"

namespace rfpack {

class MemberQueue {
  public:
    enum class ECoding {
        Plain,  // served as it is
        Lz4,    // served as an LZ4 chunk stream
    };
    // What a handler is told about its member once the served file is written.
    struct Served {
        std::string md5;  // of the raw bytes, upper case; empty unless asked for
        std::size_t rawSize = 0;
        std::string_view bytes;  // the served file's bytes, valid during the call
    };
    using Done = std::function<void(const Served&)>;

    // jobs 0 means one per core.
    explicit MemberQueue(unsigned jobs,
                         std::size_t blockSize = rf::core::ChunkStreamWriter::DEFAULT_BLOCK_SIZE);
    // Stops the workers; what was not started is dropped.
    ~MemberQueue();
    MemberQueue(const MemberQueue&) = delete;
    MemberQueue& operator=(const MemberQueue&) = delete;

    // Serves the file source at target; digest asks for the MD5 of its raw bytes.
    void AddFile(std::filesystem::path source, std::filesystem::path target, ECoding coding, bool digest,
                 Done done = {});
    // Serves raw, which must stay valid and unchanged until Finish returns.
    void AddBytes(std::string_view raw, std::filesystem::path target, ECoding coding, bool digest,
                  Done done = {});
    // Returns once every member is written; throws the first failed member's exception.
    void Finish();

    unsigned Threads() const { return threads_; }

  private:
    struct Chunk {
        std::vector<std::uint8_t> head;  // the whole chunk, or a stored block's header only
        bool stored = false;
    };
    struct Member {
        std::size_t index = 0;
        std::filesystem::path source;  // empty for bytes the caller holds
        std::filesystem::path target;
        ECoding coding = ECoding::Plain;
        bool digest = false;
        Done done;
        std::size_t sizeHint = 0;  // for the memory bound: the caller's bytes or the file's size
        std::string owned;         // the file's bytes once read
        std::string_view raw;
        std::string md5;
        std::vector<Chunk> chunks;
        std::size_t piecesLeft = 0;  // under the queue's lock
        std::exception_ptr error;    // the first failure of one of its pieces
    };
    // One piece of work on a member that was read: the digest (block == DIGEST) or one block.
    struct Piece {
        Member* member;
        std::size_t block;
    };
    static constexpr std::size_t DIGEST = static_cast<std::size_t>(-1);
    // What a worker (or the caller, with one job) owns for encoding.
    struct Scratch {
        std::unique_ptr<char[]> hcState;
        std::vector<std::uint8_t> room;
    };

    void Add(std::unique_ptr<Member> member);
    Scratch MakeScratch() const;
    void Work();
    // Whether a waiting member may start now; the caller holds the lock.
    bool CanStartLocked() const;
    // Reads the member and returns its pieces; throws when it cannot be read.
    std::vector<Piece> Open(Member& member);
    void RunPiece(const Piece& piece, Scratch& scratch) const;
    // Writes the served file and runs the handler; throws what either throws.
    void Serve(Member& member) const;
    // Serves the member unless it or an earlier one failed, then lets it go.
    void Complete(Member& member);
    // Records a failure; the caller holds the lock.
    void FailLocked(Member& member, std::exception_ptr error);
    // Waits until no member is waiting or in flight.
    void Drain();

    unsigned threads_;
    std::size_t blockSize_;
    std::size_t byteBudget_;
    std::size_t maxInFlight_;
    std::size_t added_ = 0;
    Scratch inline_;  // the caller's own, with one job

    std::mutex mutex_;
    std::condition_variable work_, idle_;
    std::deque<std::unique_ptr<Member>> waiting_;  // added, not yet started
    std::deque<Piece> pieces_;                     // of members in flight
    std::vector<std::unique_ptr<Member>> inFlight_;
    std::size_t bytesInFlight_ = 0;
    std::size_t failedIndex_ = static_cast<std::size_t>(-1);
    std::exception_ptr failure_;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace rfpack
