#pragma once
// Reads the LZ4 chunk stream incrementally: Read(dst, k) delivers up to k decompressed bytes. The input
// is a whole stream in memory, a pull source (a file), or bytes fed in as they arrive. A chunk that fits
// in the caller's space is decoded straight into it; otherwise it is decoded once into a reused buffer
// and handed out from there.
//
// Nothing is allocated on a chunk's word alone: a chunk claiming more than MAX_CHUNK_SIZE bytes is
// refused before anything is reserved for it, and input buffers grow only as input bytes arrive.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace rf::core {

class ChunkStreamReader {
  public:
    static constexpr std::uint64_t MAX_CHUNK_SIZE = 64ull * 1024 * 1024;

    // Fills dst with up to max input bytes; 0 means the input has ended.
    using Source = std::function<std::size_t(std::uint8_t* dst, std::size_t max)>;

    // Fed mode: bytes arrive through Feed(), EndInput() tells there are no more.
    ChunkStreamReader();
    // The whole stream in memory. The bytes are read in place and must outlive the reader.
    explicit ChunkStreamReader(std::span<const std::uint8_t> whole);
    explicit ChunkStreamReader(Source source);
    ~ChunkStreamReader();
    ChunkStreamReader(const ChunkStreamReader&) = delete;
    ChunkStreamReader& operator=(const ChunkStreamReader&) = delete;

    void Feed(std::span<const std::uint8_t> bytes);
    void EndInput() { ended_ = true; }

    // Delivers up to k bytes into dst and returns how many; 0 with AtEnd() means the stream is over.
    // In fed mode a read may stop short because a chunk is still incomplete: then NeedsInput() is true.
    // Throws FormatError with the reader's texts on malformed input.
    std::size_t Read(std::uint8_t* dst, std::size_t k);
    // The same bytes without a copy: up to k of them, as a view into the input (stored chunks) or
    // into the reader's decode buffer, valid until the next call on the reader. Empty means the same
    // as a Read of 0: the end (AtEnd()) or, in fed mode, a chunk still incomplete (NeedsInput()).
    std::span<const std::uint8_t> ReadView(std::size_t k);

    // The total decoded size the chunk headers of a whole in-memory stream claim, checked as the
    // reader checks them (lengths present, payloads there, claims a block could meet), without
    // decoding anything; throws FormatError where reading would fail on the framing.
    static std::uint64_t ClaimedSize(std::span<const std::uint8_t> whole);

    bool NeedsInput() const { return needsInput_; }
    bool AtEnd() const { return atEnd_; }
    std::uint64_t BytesDelivered() const { return delivered_; }

  private:
    enum class EFetch : unsigned char { Chunk, Direct, End, Wait };

    EFetch Fetch(std::uint8_t* space, std::size_t spaceSize, std::size_t& direct);
    bool Fill(std::size_t need);
    // Whether the input reaches `need` bytes past the current position, for claims too large to hold.
    bool InputHolds(std::uint64_t need);
    std::size_t Avail() const { return size_ - pos_; }
    const std::uint8_t* Cur() const { return base_ + pos_; }
    void Compact();

    enum class EMode : unsigned char { Memory, Source, Fed };
    EMode mode_;
    Source source_;
    const std::uint8_t* base_ = nullptr;  // the input bytes: the caller's (memory) or in_
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
    std::vector<std::uint8_t> in_;
    bool ended_ = false;

    const std::uint8_t* pending_ = nullptr;  // rest of the current chunk
    std::size_t pendingLeft_ = 0;
    std::unique_ptr<std::uint8_t[]> decode_;
    std::size_t decodeCapacity_ = 0;

    bool needsInput_ = false;
    bool atEnd_ = false;
    std::uint64_t delivered_ = 0;
};

}  // namespace rf::core
