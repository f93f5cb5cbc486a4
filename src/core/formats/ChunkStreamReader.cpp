/*
 * Unpacks a stream of chunks, each a header of variable-length integers followed by stored or
 * LZ4-compressed bytes. Input comes from a whole buffer in memory, a source that is called for
 * more, or bytes handed to Feed. Read and ReadView first use up the pending rest of the current
 * chunk and only then call Fetch, which parses the next one. That order matters, because Fetch may
 * move the input buffer or overwrite the decode buffer that pending_ points into. ClaimedSize
 * walks the same headers over a whole buffer without decoding.
 */
#include "core/formats/ChunkStreamReader.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/formats/FormatError.h"
#include "core/formats/VarInt.h"

namespace rf::core {
namespace {

// Room for the longest header: flags, raw size and, for a compressed chunk, the compressed size.
constexpr std::size_t HEADER_MAX = 3 * VarInt::MAX_BYTES;
constexpr std::size_t PULL_STEP = 256 * 1024;
constexpr std::uint64_t FLAG_COMPRESSED = 1;
constexpr std::uint64_t FLAGS_PASSES_FROM = 4;

// An LZ4 block yields at most about 255 bytes per input byte; a claim beyond that cannot decode, so
// it is refused before a buffer is grown for it.
bool ClaimsImpossibleRatio(std::uint64_t raw, std::uint64_t compressed) {
    // With 1 compressed byte the limit is 2 * 256 = 512, so a claim of 600 is refused.
    return raw > (compressed + 1) * 256;
}

[[noreturn]] void Fail(const char* text) {
    throw FormatError(text);
}

}  // namespace

ChunkStreamReader::ChunkStreamReader() : mode_(EMode::Fed) {}

// The bytes are borrowed, so they must outlive the reader. ended_ is set from the start, which
// turns a shortage into an error instead of a wait.
ChunkStreamReader::ChunkStreamReader(std::span<const std::uint8_t> whole)
    : mode_(EMode::Memory), base_(whole.data()), size_(whole.size()), ended_(true) {}

ChunkStreamReader::ChunkStreamReader(Source source) : mode_(EMode::Source), source_(std::move(source)) {}

ChunkStreamReader::~ChunkStreamReader() = default;

// Moves the unread bytes to the front of in_ and drops the used ones. Pointers into in_ go stale,
// pending_ among them, so it must not run while pending bytes lie there. In memory mode there is
// no buffer of its own to shift.
void ChunkStreamReader::Compact() {
    if (mode_ == EMode::Memory || pos_ == 0) return;
    std::size_t rest = size_ - pos_;
    if (rest > 0) std::memmove(in_.data(), in_.data() + pos_, rest);
    in_.resize(rest);
    base_ = in_.data();
    size_ = rest;
    pos_ = 0;
}

void ChunkStreamReader::Feed(std::span<const std::uint8_t> bytes) {
    if (mode_ != EMode::Fed) throw std::logic_error("bytes fed to a chunk reader that reads its own input");
    if (bytes.empty()) return;
    // Old bytes are dropped once they are the larger part, so feeding stays linear.
    const bool pendingInInput =
        pendingLeft_ > 0 && pending_ >= in_.data() && pending_ < in_.data() + in_.size();
    // With pos_ at 600 of 1000 bytes, the 400 unread ones are moved. Pending input bytes block
    // this because pos_ is already past them and they would be dropped.
    if (pos_ > 0 && pos_ >= (size_ - pos_) && !pendingInInput) Compact();
    // The insert may reallocate in_, so the pointer is kept as an offset and rebuilt afterwards.
    std::size_t pendingOffset = pendingInInput ? static_cast<std::size_t>(pending_ - in_.data()) : 0;
    in_.insert(in_.end(), bytes.begin(), bytes.end());
    base_ = in_.data();
    size_ = in_.size();
    if (pendingInInput) pending_ = in_.data() + pendingOffset;
}

// Tells whether need unread bytes are at hand. Only source mode can fetch more; the others answer
// from what they hold.
bool ChunkStreamReader::Fill(std::size_t need) {
    if (Avail() >= need) return true;
    if (mode_ != EMode::Source) return false;
    while (Avail() < need && !ended_) {
        Compact();
        // Grow by what is missing, at most a few steps at a time, so a length claim is paid for by
        // bytes actually read; short needs read ahead one step.
        std::size_t want = std::clamp(need - Avail(), PULL_STEP, 4 * PULL_STEP);
        std::size_t old = in_.size();
        in_.resize(old + want);
        std::size_t got = source_(in_.data() + old, in_.size() - old);
        in_.resize(old + got);
        base_ = in_.data();
        size_ = in_.size();
        // A source that returns 0 bytes is taken as finished and is not called again.
        if (got == 0) ended_ = true;
    }
    return Avail() >= need;
}

bool ChunkStreamReader::InputHolds(std::uint64_t need) {
    if (Avail() >= need) return true;
    if (mode_ == EMode::Fed) {
        // What is held is bounded by the cap; past it the chunk counts as there.
        return Avail() > MAX_CHUNK_SIZE + HEADER_MAX;
    }
    // The whole input is already in view, so nothing more can arrive.
    if (mode_ == EMode::Memory) return false;
    // Counted, not kept: the stream fails either way, so the bytes read here are dropped.
    std::uint64_t have = Avail();
    std::vector<std::uint8_t> scratch(4 * PULL_STEP);
    while (have < need && !ended_) {
        std::size_t got = source_(scratch.data(), scratch.size());
        if (got == 0) ended_ = true;
        have += got;
    }
    return have >= need;
}

// Parses one chunk and says how its bytes are delivered: Direct wrote them to space and set
// direct, Chunk left them in pending_. Wait means that the input stops inside a chunk or before
// one. pos_ moves only once a chunk is fully held, so after a Wait the next call parses the same
// header again from its start.
ChunkStreamReader::EFetch ChunkStreamReader::Fetch(std::uint8_t* space, std::size_t spaceSize,
                                                   std::size_t& direct) {
    for (;;) {
        if (mode_ != EMode::Memory && pos_ == size_) Compact();
        // The result is ignored because a short last chunk can have fewer bytes left than the
        // longest header; the decoding below notices a header that is really cut.
        Fill(HEADER_MAX);
        if (Avail() == 0) {
            if (ended_) return EFetch::End;
            return EFetch::Wait;
        }
        std::span<const std::uint8_t> head(Cur(), std::min(Avail(), HEADER_MAX));
        auto flags = VarInt::Decode(head);
        if (flags.status == VarInt::EStatus::Overlong) Fail(CORRUPT_BLOCK_TEXT);
        if (flags.status == VarInt::EStatus::Truncated) {
            if (ended_) Fail(UNEXPECTED_END_TEXT);
            return EFetch::Wait;
        }
        std::size_t used = flags.used;
        const bool compressed = (flags.value & FLAG_COMPRESSED) != 0;
        auto raw = VarInt::Decode(head.subspan(used));
        if (raw.status == VarInt::EStatus::Overlong) Fail(CORRUPT_BLOCK_TEXT);
        if (raw.status == VarInt::EStatus::Truncated) {
            if (ended_) Fail(UNEXPECTED_END_TEXT);
            return EFetch::Wait;
        }
        used += raw.used;
        std::uint64_t payload = raw.value;
        if (compressed) {
            auto cmp = VarInt::Decode(head.subspan(used));
            if (cmp.status == VarInt::EStatus::Overlong) Fail(CORRUPT_BLOCK_TEXT);
            if (cmp.status == VarInt::EStatus::Truncated) {
                if (ended_) Fail(UNEXPECTED_END_TEXT);
                return EFetch::Wait;
            }
            used += cmp.used;
            // A compressed size above the raw size is refused, so a raw size of 0 also means no
            // payload.
            if (cmp.value > raw.value) Fail(UNEXPECTED_END_TEXT);
            payload = cmp.value;
        }
        // A payload over the cap is never held: the input either ends before it does (a cut stream)
        // or the chunk is refused for its size.
        if (payload > MAX_CHUNK_SIZE) {
            if (!InputHolds(used + payload)) {
                if (ended_) Fail(UNEXPECTED_END_TEXT);
                return EFetch::Wait;
            }
            Fail(CORRUPT_BLOCK_TEXT);
        }
        const std::size_t payloadSize = static_cast<std::size_t>(payload);
        if (!Fill(used + payloadSize)) {
            if (ended_) Fail(UNEXPECTED_END_TEXT);
            return EFetch::Wait;
        }
        // Checked only after the payload has arrived, so a cut stream is reported as cut even when
        // its raw size is over the cap.
        if (raw.value > MAX_CHUNK_SIZE) Fail(CORRUPT_BLOCK_TEXT);
        const std::size_t rawSize = static_cast<std::size_t>(raw.value);
        // Taken after the last Fill, which may have moved the buffer.
        const std::uint8_t* body = Cur() + used;
        pos_ += used + payloadSize;
        if (!compressed) {
            // An empty chunk is skipped; returning it would give ReadView an empty span that is
            // neither the end nor a wait.
            if (rawSize == 0) continue;
            pending_ = body;
            pendingLeft_ = rawSize;
            return EFetch::Chunk;
        }
        if (flags.value >= FLAGS_PASSES_FROM) Fail(MULTIPLE_PASSES_TEXT);
        if (rawSize == 0) continue;
        if (ClaimsImpossibleRatio(raw.value, payload)) Fail(CORRUPT_BLOCK_TEXT);
        std::uint8_t* target = space;
        // A chunk that fits the caller's space is decoded there, which saves a copy. Otherwise it
        // goes to decode_, which is kept for later chunks and replaced only by a larger one.
        if (rawSize > spaceSize) {
            if (decodeCapacity_ < rawSize) {
                decode_.reset();
                decode_ = std::make_unique_for_overwrite<std::uint8_t[]>(rawSize);
                decodeCapacity_ = rawSize;
            }
            target = decode_.get();
        }
        int n = LZ4_decompress_safe(reinterpret_cast<const char*>(body), reinterpret_cast<char*>(target),
                                    static_cast<int>(payloadSize), static_cast<int>(rawSize));
        // A result shorter than claimed is as corrupt as a failed decode, since the rest of the
        // buffer would hold leftover bytes.
        if (n < 0 || static_cast<std::size_t>(n) != rawSize) Fail(CORRUPT_BLOCK_TEXT);
        if (target == space) {
            direct = rawSize;
            return EFetch::Direct;
        }
        pending_ = target;
        pendingLeft_ = rawSize;
        return EFetch::Chunk;
    }
}

// Fills dst across chunk borders and returns less than k only at the end or when input is lacking,
// with atEnd_ or needsInput_ set. For k = 100 with 30 bytes pending, a compressed chunk of 50 is
// decoded in place; one of 40 no longer fits the last 20, so it goes to decode_, 20 bytes are
// copied and 20 stay pending.
std::size_t ChunkStreamReader::Read(std::uint8_t* dst, std::size_t k) {
    std::size_t done = 0;
    needsInput_ = false;
    while (done < k) {
        if (pendingLeft_ > 0) {
            std::size_t n = std::min(pendingLeft_, k - done);
            std::memcpy(dst + done, pending_, n);
            pending_ += n;
            pendingLeft_ -= n;
            done += n;
            continue;
        }
        std::size_t direct = 0;
        EFetch r = Fetch(dst + done, k - done, direct);
        if (r == EFetch::End) {
            atEnd_ = true;
            break;
        }
        if (r == EFetch::Wait) {
            needsInput_ = true;
            break;
        }
        // Stays 0 for a Chunk result, whose bytes the next turn copies from pending_.
        done += direct;
    }
    delivered_ += done;
    return done;
}

// Hands out bytes without copying, at most the rest of one chunk, so the view can be shorter than
// k with more to come. It points into a buffer that the next read or Feed may change, so it must
// be used before then.
std::span<const std::uint8_t> ChunkStreamReader::ReadView(std::size_t k) {
    needsInput_ = false;
    if (k == 0) return {};
    if (pendingLeft_ == 0) {
        // No room offered: a compressed chunk is decoded into the reader's own buffer.
        std::size_t direct = 0;
        EFetch r = Fetch(nullptr, 0, direct);
        if (r == EFetch::End) {
            atEnd_ = true;
            return {};
        }
        if (r == EFetch::Wait) {
            needsInput_ = true;
            return {};
        }
    }
    std::size_t n = std::min(pendingLeft_, k);
    std::span<const std::uint8_t> view(pending_, n);
    pending_ += n;
    pendingLeft_ -= n;
    delivered_ += n;
    return view;
}

// Adds up the raw sizes from the headers alone. Damaged LZ4 data therefore goes unnoticed here and
// fails only when it is read.
std::uint64_t ChunkStreamReader::ClaimedSize(std::span<const std::uint8_t> whole) {
    std::uint64_t total = 0;
    std::size_t off = 0;
    auto next = [&](std::size_t at) {
        auto v = VarInt::Decode(whole.subspan(at));
        if (v.status == VarInt::EStatus::Overlong) Fail(CORRUPT_BLOCK_TEXT);
        if (v.status == VarInt::EStatus::Truncated) Fail(UNEXPECTED_END_TEXT);
        return v;
    };
    while (off < whole.size()) {
        auto flags = next(off);
        std::size_t used = flags.used;
        auto raw = next(off + used);
        used += raw.used;
        std::uint64_t payload = raw.value;
        const bool compressed = (flags.value & FLAG_COMPRESSED) != 0;
        if (compressed) {
            auto cmp = next(off + used);
            used += cmp.used;
            if (cmp.value > raw.value) Fail(UNEXPECTED_END_TEXT);
            payload = cmp.value;
        }
        // The header was decoded from within whole, so off + used does not pass its end and the
        // subtraction cannot wrap.
        if (payload > whole.size() - off - used) Fail(UNEXPECTED_END_TEXT);
        if (raw.value > MAX_CHUNK_SIZE) Fail(CORRUPT_BLOCK_TEXT);
        // Empty chunks are exempt from these two checks, as they are in Fetch.
        if (compressed && raw.value > 0) {
            if (flags.value >= FLAGS_PASSES_FROM) Fail(MULTIPLE_PASSES_TEXT);
            if (ClaimsImpossibleRatio(raw.value, payload)) Fail(CORRUPT_BLOCK_TEXT);
        }
        total += raw.value;
        off += used + static_cast<std::size_t>(payload);
    }
    return total;
}

}  // namespace rf::core
