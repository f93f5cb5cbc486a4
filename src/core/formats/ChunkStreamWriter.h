#pragma once
// Writes the LZ4 chunk stream: bytes fed in are cut into blocks of BLOCK_SIZE, each block leaves as one
// chunk (flags, lengths, payload) through the sink. Every chunk but the last is a full block; a block the
// encoder cannot shrink is stored as it is.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace rf::core {

class ChunkStreamWriter {
  public:
    static constexpr std::size_t DEFAULT_BLOCK_SIZE = 1048576;
    static constexpr std::size_t MIN_BLOCK_SIZE = 16;
    // The high-compression level every writer of the program uses (lz4's own default level).
    static constexpr int HC_LEVEL = 9;
    static constexpr std::uint8_t FLAGS_COMPRESSED = 3;  // LZ4 block, made by the high-compression encoder
    static constexpr std::uint8_t FLAGS_STORED = 2;      // payload is the raw bytes

    // Receives the stream's bytes in order; may be called several times per chunk.
    using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;

    explicit ChunkStreamWriter(Sink sink, std::size_t blockSize = DEFAULT_BLOCK_SIZE);
    ~ChunkStreamWriter();
    ChunkStreamWriter(const ChunkStreamWriter&) = delete;
    ChunkStreamWriter& operator=(const ChunkStreamWriter&) = delete;

    void Write(std::span<const std::uint8_t> bytes);
    void Write(const void* data, std::size_t size) {
        Write(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), size));
    }
    // Emits whatever is buffered as a chunk (nothing when the buffer is empty).
    void Flush();

    std::size_t BlockSize() const { return blockSize_; }
    std::uint64_t BytesIn() const { return bytesIn_; }
    std::uint64_t BytesOut() const { return bytesOut_; }

    // One chunk for `raw` appended to out, exactly as the writer emits it; for tools and tests.
    static void EncodeChunk(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out);

    // Room in front of a compressed block for its flags and two lengths.
    static constexpr std::size_t HEADER_ROOM = 1 + 2 * 10;
    // How one block leaves as a chunk, the one place every writer encodes blocks. `room` holds
    // HEADER_ROOM + size bytes and `hcState` LZ4_sizeofStateHC() bytes. A compressed block's chunk is
    // room[offset, offset + length) whole; a stored block's chunk is its header room[0, length)
    // followed by the block's own bytes.
    struct Encoded {
        std::size_t offset = 0;
        std::size_t length = 0;
        bool stored = false;
    };
    static Encoded EncodeBlock(const std::uint8_t* data, std::size_t size, char* hcState, std::uint8_t* room);

  private:
    void EmitBlock(const std::uint8_t* data, std::size_t size);
    void Put(const std::uint8_t* data, std::size_t size);

    Sink sink_;
    std::size_t blockSize_;
    std::vector<std::uint8_t> block_;  // created on the first write
    std::size_t blockFill_ = 0;
    std::vector<std::uint8_t> out_;    // chunk header room followed by the compressed block
    std::unique_ptr<char[]> hcState_;  // encoder state, reused for every block
    std::uint64_t bytesIn_ = 0;
    std::uint64_t bytesOut_ = 0;
};

}  // namespace rf::core
