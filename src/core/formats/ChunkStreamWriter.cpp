/*
 * Turns written bytes into a chunk stream and passes it to the sink. Write either collects bytes
 * in block_ or hands whole blocks on directly; both ways end in EmitBlock, which encodes into out_
 * and forwards the result through Put. Flush must follow the last Write, because the destructor
 * emits nothing and the tail would be lost.
 */
#include "core/formats/ChunkStreamWriter.h"

#include <lz4hc.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "core/formats/VarInt.h"

namespace rf::core {
ChunkStreamWriter::ChunkStreamWriter(Sink sink, std::size_t blockSize)
    : sink_(std::move(sink)), blockSize_(std::max(blockSize, MIN_BLOCK_SIZE)) {
    // LZ4 takes its sizes as int, so this bound also keeps the casts in EncodeBlock within range.
    if (blockSize_ > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) {
        throw std::invalid_argument("chunk block size too large for LZ4");
    }
}

ChunkStreamWriter::~ChunkStreamWriter() = default;

void ChunkStreamWriter::Put(const std::uint8_t* data, std::size_t size) {
    sink_(data, size);
    bytesOut_ += size;
}

void ChunkStreamWriter::Write(std::span<const std::uint8_t> bytes) {
    bytesIn_ += bytes.size();
    const std::uint8_t* p = bytes.data();
    std::size_t left = bytes.size();
    if (left == 0) return;
    if (block_.empty()) block_.resize(blockSize_);
    while (left > 0) {
        // A full buffer leaves only when more bytes arrive, so a flush never emits an empty chunk and a
        // stream of exactly n blocks has n chunks.
        if (blockFill_ == blockSize_) {
            EmitBlock(block_.data(), blockFill_);
            blockFill_ = 0;
        }
        // The comparison is strict, so a final full block stays buffered for Flush. With 16-byte
        // blocks, writing 40 bytes emits two blocks here and buffers 8; writing 32 emits one and
        // buffers 16.
        if (blockFill_ == 0 && left > blockSize_) {
            // Whole blocks straight from the caller's bytes: same chunks, one copy fewer.
            EmitBlock(p, blockSize_);
            p += blockSize_;
            left -= blockSize_;
            continue;
        }
        std::size_t n = std::min(left, blockSize_ - blockFill_);
        std::memcpy(block_.data() + blockFill_, p, n);
        blockFill_ += n;
        p += n;
        left -= n;
    }
}

void ChunkStreamWriter::Flush() {
    if (blockFill_ == 0) return;
    EmitBlock(block_.data(), blockFill_);
    blockFill_ = 0;
}

ChunkStreamWriter::Encoded ChunkStreamWriter::EncodeBlock(const std::uint8_t* data, std::size_t size,
                                                          char* hcState, std::uint8_t* room) {
    static_assert(HEADER_ROOM >= 1 + 2 * VarInt::MAX_BYTES);
    std::uint8_t* payload = room + HEADER_ROOM;
    // The output area is exactly the block's size: a result that does not fit is no gain.
    int c = LZ4_compress_HC_extStateHC(hcState, reinterpret_cast<const char*>(data),
                                       reinterpret_cast<char*>(payload), static_cast<int>(size),
                                       static_cast<int>(size), HC_LEVEL);
    // The header's length is known only after compression, so it is built aside and copied to end
    // right where the payload begins. A 7-byte header gives offset 21 - 7 = 14, and header and
    // payload leave as one contiguous run.
    std::uint8_t header[HEADER_ROOM];
    std::size_t h = 0;
    // LZ4 returns 0 when the result does not fit. A result as long as the input saves nothing, so
    // it is stored too.
    if (c <= 0 || static_cast<std::size_t>(c) >= size) {
        room[h++] = FLAGS_STORED;
        h += VarInt::Encode(size, room + h);
        return {0, h, true};
    }
    header[h++] = FLAGS_COMPRESSED;
    h += VarInt::Encode(size, header + h);
    h += VarInt::Encode(static_cast<std::uint64_t>(c), header + h);
    std::memcpy(payload - h, header, h);
    return {HEADER_ROOM - h, h + static_cast<std::size_t>(c), false};
}

void ChunkStreamWriter::EmitBlock(const std::uint8_t* data, std::size_t size) {
    if (!hcState_) hcState_ = std::make_unique<char[]>(static_cast<std::size_t>(LZ4_sizeofStateHC()));
    if (out_.size() < HEADER_ROOM + size) out_.resize(HEADER_ROOM + size);
    Encoded e = EncodeBlock(data, size, hcState_.get(), out_.data());
    Put(out_.data() + e.offset, e.length);
    if (e.stored) Put(data, size);
}

void ChunkStreamWriter::EncodeChunk(std::span<const std::uint8_t> raw, std::vector<std::uint8_t>& out) {
    // The block size is at least raw.size(), so Write only buffers and Flush emits a single chunk.
    // Empty input appends nothing.
    ChunkStreamWriter w([&out](const std::uint8_t* d, std::size_t n) { out.insert(out.end(), d, d + n); },
                        std::max(raw.size(), MIN_BLOCK_SIZE));
    w.Write(raw);
    w.Flush();
}

}  // namespace rf::core
