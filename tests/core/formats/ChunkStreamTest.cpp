/*
 * Checks the chunked LZ4 stream: the writers cut input into blocks and frame each with flags, raw
 * length and, if compressed, packed length, while ChunkStreamReader takes the stream from memory,
 * from a source callback or in fed pieces. Compress and Decompress run the round trips, and Chunks
 * walks the framing without the reader, so an error shared by both ends still shows. Hand-made
 * streams cover malformed input. The parallel writer is held byte for byte to the output of the
 * one-thread writer. A fed reader reports its end only after EndInput.
 */
#include <gtest/gtest.h>
#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "core/formats/ChunkStreamReader.h"
#include "core/formats/ChunkStreamWriter.h"
#include "core/formats/FormatError.h"
#include "core/formats/ParallelChunkWriter.h"
#include "core/formats/VarInt.h"
#include "support/Bytes.h"

namespace rf::core {
namespace {

using test::Bytes;
using test::Cat;
using test::Of;

// Also the block size the writer uses when none is given; the expected chunk counts below depend
// on that.
constexpr std::size_t MIB = 1048576;

Bytes Compress(const Bytes& raw, std::size_t writeStep = SIZE_MAX) {
    Bytes out;
    ChunkStreamWriter w([&out](const std::uint8_t* d, std::size_t n) { out.insert(out.end(), d, d + n); });
    // With the default step the first addition already lifts the offset past the end, so
    // everything goes out in one write. Empty input makes no write at all, only the flush.
    for (std::size_t off = 0; off < raw.size(); off += writeStep) {
        w.Write(raw.data() + off, std::min(writeStep, raw.size() - off));
    }
    w.Flush();
    return out;
}

// For a stored chunk "cmp" repeats the raw length, so it is the payload size in both cases.
struct ChunkInfo {
    std::uint64_t flags, raw, cmp;
};

// Walks the framing by hand, so the tests check the bytes and not only the round trip.
std::vector<ChunkInfo> Chunks(const Bytes& s) {
    std::vector<ChunkInfo> out;
    std::size_t off = 0;
    while (off < s.size()) {
        auto span = std::span<const std::uint8_t>(s).subspan(off);
        auto f = VarInt::Decode(span);
        auto r = VarInt::Decode(span.subspan(f.used));
        std::size_t used = f.used + r.used;
        std::uint64_t payload = r.value;
        // Bit 0 marks a compressed chunk. Only such a chunk has a third number, the packed length;
        // for a stored one the raw length is the payload.
        if (f.value & 1) {
            auto c = VarInt::Decode(span.subspan(used));
            used += c.used;
            payload = c.value;
        }
        out.push_back({f.value, r.value, payload});
        off += used + payload;
    }
    // The last payload must end exactly with the stream; a wrong length somewhere would carry the
    // offset past it.
    EXPECT_EQ(off, s.size());
    return out;
}

// The three ways to supply input: the whole stream in memory, a callback the reader pulls from, or
// pieces pushed in by the caller.
enum class EMode { Memory, Source, Fed };

Bytes Decompress(const Bytes& stream, EMode mode, std::size_t readSize, std::size_t inStep = 7777) {
    Bytes out;
    std::vector<std::uint8_t> buf(readSize);
    // Reads until nothing comes. For a fed reader 0 can also mean that the next chunk is still
    // incomplete, so the callers ask AtEnd separately.
    auto drain = [&](ChunkStreamReader& r) {
        for (;;) {
            std::size_t n = r.Read(buf.data(), buf.size());
            out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
            if (n == 0) return;
        }
    };
    if (mode == EMode::Memory) {
        ChunkStreamReader r{std::span<const std::uint8_t>(stream)};
        drain(r);
        EXPECT_TRUE(r.AtEnd());
    } else if (mode == EMode::Source) {
        std::size_t pos = 0;
        // The source gives at most inStep bytes even when more are asked for, so the reader has to
        // cope with short answers; 0 tells it that the source is exhausted.
        ChunkStreamReader r([&](std::uint8_t* dst, std::size_t max) {
            std::size_t n = std::min({max, inStep, stream.size() - pos});
            if (n > 0) std::memcpy(dst, stream.data() + pos, n);
            pos += n;
            return n;
        });
        drain(r);
        EXPECT_TRUE(r.AtEnd());
    } else {
        ChunkStreamReader r;
        for (std::size_t pos = 0; pos < stream.size(); pos += inStep) {
            r.Feed(std::span<const std::uint8_t>(stream).subspan(pos, std::min(inStep, stream.size() - pos)));
            drain(r);
            // This holds even after the last piece, because the reader cannot know that no more
            // will follow until EndInput.
            EXPECT_FALSE(r.AtEnd());
        }
        r.EndInput();
        drain(r);
        EXPECT_TRUE(r.AtEnd());
    }
    return out;
}

std::string ErrorOf(const Bytes& stream, EMode mode = EMode::Memory) {
    try {
        Decompress(stream, mode, 1000);
    } catch (const FormatError& e) {
        return e.what();
    }
    return "no error";
}

TEST(ChunkStreamWriter, CutsFullBlocksAndStoresWhatDoesNotShrink) {
    EXPECT_TRUE(Compress({}).empty());

    auto two = Chunks(Compress(test::Words(2 * MIB)));
    // Input of exactly two blocks gives two chunks, with no empty third one from the flush.
    ASSERT_EQ(two.size(), 2u);
    for (auto& c : two) {
        // 3 is the compressed bit plus the high-compression bit; a chunk stored as it is has 2.
        EXPECT_EQ(c.flags, 3u);
        EXPECT_EQ(c.raw, MIB);
        EXPECT_LT(c.cmp, MIB);
    }

    // The same chunks whether bytes come in one write or in odd pieces.
    auto text = test::Words(MIB + 1);
    // 333333 does not divide the block size, so the writer has to collect bytes across writes and
    // cut at the same places.
    EXPECT_EQ(Compress(text), Compress(text, 333333));
    auto oneMore = Chunks(Compress(text));
    ASSERT_EQ(oneMore.size(), 2u);
    EXPECT_EQ(oneMore[0].raw, MIB);
    EXPECT_EQ(oneMore[1].raw, 1u);
    EXPECT_EQ(oneMore[1].flags, 2u);  // one byte cannot shrink

    auto noise = test::Noise(5000);
    auto stored = Compress(noise);
    // 5000 is 39 * 128 + 8. The low seven bits come first with the continuation bit, 0x88, and
    // then 39, which is 0x27.
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 3), Of({0x02, 0x88, 0x27}));  // flags 2, 5000
    EXPECT_EQ(Bytes(stored.begin() + 3, stored.end()), noise);
}

TEST(ChunkStreamWriter, CompressedChunkHeaderIsFlagsThenBothLengths) {
    Bytes zeros(MIB, 0);
    auto s = Compress(zeros);
    // 1048576 is 64 * 128 * 128, so the two low groups are empty and the raw length is 80 80 40.
    // The packed length follows it.
    EXPECT_EQ(Bytes(s.begin(), s.begin() + 4), Of({0x03, 0x80, 0x80, 0x40}));
    auto c = Chunks(s);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(Decompress(s, EMode::Memory, MIB), zeros);
}

TEST(ChunkStreamReader, RoundTripsEverySizeThroughEveryInputAndReadSize) {
    // The sizes lie around the block limit, where an off-by-one would make a chunk too many or too
    // few, and include empty and very short input.
    const std::size_t sizes[] = {0, 1, 15, 16, 4096, MIB - 1, MIB, MIB + 1, 2500000};
    const std::size_t reads[] = {1, 1000, 1000000, 3 * MIB};
    for (std::size_t size : sizes) {
        // Half words, half noise: both compressed and stored chunks.
        Bytes raw = test::Words(size / 2);
        auto tail = test::Noise(size - raw.size(), static_cast<unsigned>(size));
        raw = Cat(raw, tail);
        Bytes stream = Compress(raw);
        for (std::size_t readSize : reads) {
            if (readSize == 1 && size > MIB) continue;  // byte-wise reads of big inputs add nothing
            for (EMode mode : {EMode::Memory, EMode::Source, EMode::Fed}) {
                // A full block needs about eleven fed pieces of 100003 bytes, so the reader has to
                // keep an unfinished chunk across many calls.
                std::size_t step = mode == EMode::Fed ? 100003 : 7777;
                EXPECT_EQ(Decompress(stream, mode, readSize, step), raw)
                    << "size " << size << " read " << readSize << " mode " << static_cast<int>(mode);
            }
        }
    }
}

// An LZ4 block of 64 bytes 'a', made by the plain encoder; with its compressed-chunk header.
Bytes RunOfA() {
    return Bytes(64, 'a');
}
Bytes RunBlock() {
    // LZ4_compressBound gives the worst-case size, so the encoder cannot run out of room; the
    // block is then cut to the length really used.
    Bytes raw = RunOfA(), block(LZ4_compressBound(64));
    int n = LZ4_compress_default(reinterpret_cast<const char*>(raw.data()),
                                 reinterpret_cast<char*>(block.data()), 64, static_cast<int>(block.size()));
    block.resize(static_cast<std::size_t>(n));
    return block;
}
// Each value becomes a single byte, so lengths must stay below 128 to be complete varints.
Bytes CompressedChunk(int flags, int rawLen, const Bytes& block) {
    return Cat(Of({flags, rawLen, static_cast<int>(block.size())}), block);
}

TEST(ChunkStreamReader, DecodesHandMadeChunks) {
    const Bytes hello = Of({'h', 'e', 'l', 'l', 'o'});
    // Stored chunk, and a stored chunk whose extra flag bits are ignored.
    EXPECT_EQ(Decompress(Cat(Of({0x02, 0x05}), hello), EMode::Memory, 100), hello);
    EXPECT_EQ(Decompress(Cat(Of({0x06, 0x05}), hello), EMode::Memory, 100), hello);
    EXPECT_EQ(Decompress(Cat(Of({0x00, 0x05}), hello), EMode::Memory, 100), hello);
    // Compressed with flags 1 (no high-compression bit), straight and through the decode buffer.
    Bytes flags1 = CompressedChunk(0x01, 64, RunBlock());
    EXPECT_EQ(Decompress(flags1, EMode::Memory, 100), RunOfA());
    EXPECT_EQ(Decompress(flags1, EMode::Memory, 3), RunOfA());
    // Zero-length chunks are skipped, stored and compressed alike.
    Bytes withEmpty = Cat(Cat(Of({0x02, 0x00, 0x03, 0x00, 0x00}), flags1), Of({0x02, 0x00}));
    // An empty chunk must not make Read return 0, since a caller takes that as the end of the data
    // and would miss the chunk behind it.
    EXPECT_EQ(Decompress(withEmpty, EMode::Memory, 100), RunOfA());
    // Fed one byte at a time, each header is interrupted at every possible place.
    EXPECT_EQ(Decompress(withEmpty, EMode::Fed, 100, 1), RunOfA());
}

TEST(ChunkStreamReader, MalformedStreamsFailWithTheReaderTexts) {
    const Bytes hello = Of({'h', 'e', 'l', 'l', 'o'});
    // The token's high half counts 5 literals and its low half announces no match, so the block is
    // the token and the five letters.
    Bytes block = Cat(Of({0x50}), hello);  // five literals: six bytes
    Bytes run = RunBlock();
    Bytes good = Compress(test::Words(3000));
    struct Case {
        const char* what;
        Bytes stream;
        std::string error;
    };
    // Cut streams, and a packed length above the raw one, give the unexpected-end text. A run of
    // 64 bytes claimed as 65 or 63 is corrupt, as the decoded length must match exactly. 81 80 80
    // 20 means 64 MiB + 1, and a cut stream with that claim is reported as cut. 80 80 20 claims
    // 512 KiB from 6 bytes, while LZ4 gains at most about 255 to 1. Eleven continuation bytes
    // exceed the ten a 64-bit varint can need.
    const std::vector<Case> cases = {
        {"cut inside the flags' varint", Of({0x82}), UNEXPECTED_END_TEXT},
        {"cut after the flags", Of({0x03}), UNEXPECTED_END_TEXT},
        {"cut inside the lengths", Of({0x03, 0x80}), UNEXPECTED_END_TEXT},
        {"cut inside a stored payload", Of({0x02, 0x05, 'h', 'e'}), UNEXPECTED_END_TEXT},
        {"cut inside a compressed payload", Bytes(good.begin(), good.end() - 1), UNEXPECTED_END_TEXT},
        {"compressed longer than raw", Cat(Of({0x03, 0x05, 0x06}), block), UNEXPECTED_END_TEXT},
        {"passes on a compressed chunk", CompressedChunk(0x07, 64, run), MULTIPLE_PASSES_TEXT},
        {"higher flag bits on a compressed chunk", CompressedChunk(0x21, 64, run), MULTIPLE_PASSES_TEXT},
        {"block decodes to fewer bytes", CompressedChunk(0x03, 65, run), CORRUPT_BLOCK_TEXT},
        {"block decodes to more bytes", CompressedChunk(0x03, 63, run), CORRUPT_BLOCK_TEXT},
        {"literals claiming a longer run", Cat(Of({0x03, 0x06, 0x06}), block), CORRUPT_BLOCK_TEXT},
        {"garbage block", Cat(Of({0x03, 0x05, 0x03}), Of({0xFF, 0xFF, 0xFF})), CORRUPT_BLOCK_TEXT},
        {"more than 64 MiB claimed by a stream too short to hold it", Of({0x02, 0x81, 0x80, 0x80, 0x20}),
         UNEXPECTED_END_TEXT},
        {"more than 64 MiB claimed by a compressed chunk that is cut",
         Cat(Of({0x03, 0x81, 0x80, 0x80, 0x20, 0x81, 0x80, 0x80, 0x20}), block), UNEXPECTED_END_TEXT},
        {"a terabyte claimed by a compressed chunk",
         Of({0x03, 0x80, 0x80, 0x80, 0x80, 0x80, 0x20, 0x02, 0, 0}), CORRUPT_BLOCK_TEXT},
        {"ratio no block can reach", Cat(Of({0x03, 0x80, 0x80, 0x20, 0x06}), block), CORRUPT_BLOCK_TEXT},
        {"overlong length", Cat(Of({0x02}), Bytes(11, 0x80)), CORRUPT_BLOCK_TEXT},
    };
    // The text must not depend on how the bytes arrive, so each stream goes through all three
    // inputs.
    for (const auto& c : cases) {
        for (EMode mode : {EMode::Memory, EMode::Source, EMode::Fed}) {
            EXPECT_EQ(ErrorOf(c.stream, mode), c.error) << c.what << " mode " << static_cast<int>(mode);
        }
    }
}

TEST(ChunkStreamReader, ChunkOverTheCapWhoseBytesAreThereIsRefusedForItsSize) {
    // A stored chunk of 64 MiB + 1 with every byte present.
    Bytes stream = Of({0x02, 0x81, 0x80, 0x80, 0x20});
    // The header claims one byte more than the cap and all the bytes follow, so only the size can
    // be the reason for the refusal.
    stream.resize(stream.size() + ChunkStreamReader::MAX_CHUNK_SIZE + 1, 'x');
    for (EMode mode : {EMode::Memory, EMode::Source}) {
        EXPECT_EQ(ErrorOf(stream, mode), CORRUPT_BLOCK_TEXT) << static_cast<int>(mode);
    }
    EXPECT_THROW(ChunkStreamReader::ClaimedSize(stream), FormatError);
    // With one byte missing the same claim is reported as a cut stream instead: missing bytes are
    // noticed before the cap is applied.
    stream.pop_back();
    EXPECT_EQ(ErrorOf(stream, EMode::Memory), UNEXPECTED_END_TEXT);
    EXPECT_EQ(ErrorOf(stream, EMode::Source), UNEXPECTED_END_TEXT);
}

// Views hand out the same bytes as reads, each at most the size asked for, across every input mode.
TEST(ChunkStreamReader, ViewsDeliverTheSameBytesAsReads) {
    // A little over 3 MiB makes four chunks: two of words, one that mixes words and noise, and a
    // short stored one.
    Bytes raw = Cat(test::Words(2 * MIB + 300), test::Noise(MIB + 17));
    Bytes stream = Compress(raw);
    // Steps just below a block, far below it and above it: a view may be shorter than asked, but
    // never longer.
    for (std::size_t step : {std::size_t{1000000}, std::size_t{4096}, 2 * MIB}) {
        ChunkStreamReader memory{std::span<const std::uint8_t>(stream)};
        std::size_t pos = 0;
        ChunkStreamReader source([&](std::uint8_t* dst, std::size_t max) {
            std::size_t n = std::min({max, std::size_t{7777}, stream.size() - pos});
            std::memcpy(dst, stream.data() + pos, n);
            pos += n;
            return n;
        });
        for (ChunkStreamReader* r : {&memory, &source}) {
            Bytes out;
            for (;;) {
                auto v = r->ReadView(step);
                ASSERT_LE(v.size(), step);
                if (v.empty()) break;
                // The bytes are copied before the next ReadView, so the test does not rely on an
                // earlier view staying valid.
                out.insert(out.end(), v.begin(), v.end());
            }
            EXPECT_TRUE(r->AtEnd());
            EXPECT_EQ(out, raw) << "step " << step;
            EXPECT_EQ(r->BytesDelivered(), raw.size());
        }
    }
    ChunkStreamReader fed;
    Bytes out;
    for (std::size_t at = 0; at < stream.size(); at += 100000) {
        fed.Feed(std::span<const std::uint8_t>(stream).subspan(
            at, std::min<std::size_t>(100000, stream.size() - at)));
        while (true) {
            auto v = fed.ReadView(1000000);
            if (v.empty()) break;
            out.insert(out.end(), v.begin(), v.end());
        }
        // An empty view here means waiting, not the end, even after the last piece.
        EXPECT_TRUE(fed.NeedsInput());
    }
    fed.EndInput();
    EXPECT_TRUE(fed.ReadView(10).empty());
    EXPECT_TRUE(fed.AtEnd());
    EXPECT_EQ(out, raw);
}

TEST(ChunkStreamReader, ClaimedSizeAddsTheChunkLengthsAndChecksTheFraming) {
    Bytes raw = Cat(test::Words(MIB + 5), test::Noise(1000));
    Bytes stream = Compress(raw);
    // The raw lengths in the headers are added up without unpacking anything.
    EXPECT_EQ(ChunkStreamReader::ClaimedSize(stream), raw.size());
    EXPECT_EQ(ChunkStreamReader::ClaimedSize({}), 0u);
    EXPECT_THROW(
        ChunkStreamReader::ClaimedSize(std::span<const std::uint8_t>(stream).first(stream.size() - 1)),
        FormatError);
    // 512 KiB claimed from a 6-byte block is more than LZ4 can reach, so the sum is refused before
    // anyone reserves memory for it.
    EXPECT_THROW(ChunkStreamReader::ClaimedSize(Of({0x03, 0x80, 0x80, 0x20, 0x06, 1, 2, 3, 4, 5, 6})),
                 FormatError);
}

TEST(ChunkStreamReader, StreamCutBetweenChunksDeliversTheChunksPresent) {
    auto raw = test::Words(MIB + 500);
    auto stream = Compress(raw);
    auto first = Chunks(stream)[0];
    // One byte of flags, three for the raw length of 1 MiB, the packed length and the payload.
    std::size_t firstLen = 1 + 3 + VarInt::EncodedSize(first.cmp) + first.cmp;
    Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(firstLen));
    // The framing holds no total, so a stream that ends between two chunks looks complete. A
    // caller who needs to notice the loss has to compare sizes or a digest.
    EXPECT_EQ(Decompress(cut, EMode::Memory, 1000000), Bytes(raw.begin(), raw.begin() + MIB));
}

TEST(ChunkStreamReader, FedReaderWaitsForIncompleteChunks) {
    auto raw = test::Words(10000);
    auto stream = Compress(raw);
    ChunkStreamReader r;
    Bytes out(20000);
    r.Feed(std::span<const std::uint8_t>(stream).first(stream.size() - 1));
    // One byte is missing, and nothing of the chunk is handed out: delivery starts only when the
    // chunk is complete.
    EXPECT_EQ(r.Read(out.data(), out.size()), 0u);
    EXPECT_TRUE(r.NeedsInput());
    EXPECT_FALSE(r.AtEnd());
    r.Feed(std::span<const std::uint8_t>(stream).last(1));
    // The single byte completes the chunk, and all 10000 bytes come in one read.
    EXPECT_EQ(r.Read(out.data(), out.size()), raw.size());
    EXPECT_EQ(r.Read(out.data(), out.size()), 0u);
    EXPECT_TRUE(r.NeedsInput());  // more could still come
    r.EndInput();
    EXPECT_EQ(r.Read(out.data(), out.size()), 0u);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.BytesDelivered(), raw.size());
}

TEST(ChunkStreamReader, HugeClaimFromASourceReadsOnlyWhatTheSourceHas) {
    // A stored chunk claiming 60 MiB from a source that has 10 bytes: refused as a cut stream, and the
    // source is asked only for what it can give.
    Bytes stream = Cat(Of({0x02, 0x80, 0x80, 0x80, 0x1E}), Bytes(10, 'x'));
    std::size_t pos = 0, asked = 0;
    ChunkStreamReader r([&](std::uint8_t* dst, std::size_t max) {
        // Keeps the largest request, which shows how much room the reader was ready to fill on the
        // strength of the claim alone.
        asked = std::max(asked, max);
        std::size_t n = std::min(max, stream.size() - pos);
        std::memcpy(dst, stream.data() + pos, n);
        pos += n;
        return n;
    });
    Bytes out(100);
    try {
        r.Read(out.data(), out.size());
        // FAIL returns from the test without throwing, so the handler below does not see it.
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), UNEXPECTED_END_TEXT);
    }
    // The claim is 30 * 2 MiB = 60 MiB, yet a single request stays within 4 MiB: the buffer must
    // grow with the bytes that arrive, not with the header.
    EXPECT_LE(asked, 4u * MIB);
}

// Whatever the thread count, the block size and the pieces the bytes come in, the stream is the one
// the one-thread writer makes, and the sink sees it only from the calling thread.
TEST(ParallelChunkWriter, WritesTheSameBytesAsTheOneThreadWriter) {
    // Words, noise and zeros give chunks that shrink, chunks that are stored and chunks that
    // shrink to almost nothing, so workers finish at different speeds and the order of output is
    // put to the test.
    Bytes raw = Cat(Cat(test::Words(3 * MIB + 11), test::Noise(MIB)), Bytes(2 * MIB, 0));
    struct Case {
        std::size_t size, block, piece;
    };
    // Pieces are smaller than a block, equal to it or larger than the whole input. The last row
    // makes 6250 chunks of 16 bytes, far more than there are threads.
    const std::vector<Case> cases = {
        {raw.size(), MIB, 1000000},
        {raw.size(), MIB, raw.size()},
        {4 * MIB, MIB, MIB},
        {raw.size(), 4096, 77777},
        {0, MIB, 1000},
        {1, MIB, 1},
        {MIB + 1, MIB, 3 * MIB},
        {100000, 16, 333},
    };
    for (const auto& c : cases) {
        std::span<const std::uint8_t> input(raw.data(), c.size);
        Bytes one;
        ChunkStreamWriter w([&one](const std::uint8_t* d, std::size_t n) { one.insert(one.end(), d, d + n); },
                            c.block);
        w.Write(input);
        w.Flush();
        // More threads than blocks and a count of 0 are accepted too and must give the same
        // stream.
        for (unsigned threads : {1u, 2u, 5u, 0u}) {
            Bytes many;
            const auto caller = std::this_thread::get_id();
            bool otherThread = false;
            ParallelChunkWriter p(
                [&](const std::uint8_t* d, std::size_t n) {
                    // The flag is kept by "or", so a single call from a worker is enough to fail
                    // the check at the end.
                    otherThread |= std::this_thread::get_id() != caller;
                    many.insert(many.end(), d, d + n);
                },
                threads, c.block);
            for (std::size_t at = 0; at < input.size(); at += c.piece)
                p.Write(input.subspan(at, std::min(c.piece, input.size() - at)));
            p.Flush();
            p.Flush();  // a second flush adds nothing
            EXPECT_EQ(many, one) << "size " << c.size << " block " << c.block << " threads " << threads;
            EXPECT_EQ(p.BytesIn(), c.size);
            EXPECT_EQ(p.BytesOut(), one.size());
            EXPECT_FALSE(otherThread);
        }
    }
}

TEST(ParallelChunkWriter, KeepsWritingAfterAFlushAndStopsCleanlyUnflushed) {
    Bytes raw = test::Words(5 * MIB);
    // The flush closes the block begun with the last 5 bytes, so each part equals a stream of its
    // own. Compressing everything in one go would cut the blocks elsewhere and give other bytes.
    Bytes one = Compress(Bytes(raw.begin(), raw.begin() + 3 * MIB + 5));
    Bytes two = Compress(Bytes(raw.begin() + 3 * MIB + 5, raw.end()));
    Bytes many;
    {
        ParallelChunkWriter p(
            [&](const std::uint8_t* d, std::size_t n) { many.insert(many.end(), d, d + n); }, 3);
        p.Write(std::span<const std::uint8_t>(raw).first(3 * MIB + 5));
        p.Flush();
        EXPECT_EQ(many, one);
        p.Write(std::span<const std::uint8_t>(raw).subspan(3 * MIB + 5));
        p.Flush();
    }
    EXPECT_EQ(many, Cat(one, two));
    // Dropped before its flush: the workers stop and nothing more reaches the sink.
    std::size_t emitted = 0;
    {
        // The writer is declared after the counter its sink changes, so it is destroyed first and
        // its sink never touches a dead variable.
        ParallelChunkWriter p([&](const std::uint8_t*, std::size_t n) { emitted += n; }, 4);
        p.Write(raw);
    }
    // Less than the full stream means that the destructor does not flush; whoever wants all bytes
    // has to call Flush.
    EXPECT_LT(emitted, Compress(raw).size());
    // A sink that fails: its error leaves the call that reached it.
    ParallelChunkWriter failing(
        [](const std::uint8_t*, std::size_t) { throw std::runtime_error("disk full"); }, 2);
    // Depending on how far the workers are, the sink may first be called from Write or from Flush,
    // so both calls stand in the checked block.
    EXPECT_THROW(
        {
            failing.Write(raw);
            failing.Flush();
        },
        std::runtime_error);
}

TEST(ParallelChunkWriter, StreamsBackToBackComeOutAsTheirOwnWritersWriteThem) {
    // Small blocks keep it quick; sizes around the block: empty streams (first, between, last), exact
    // blocks, one byte over, many blocks.
    constexpr std::size_t BLOCK = 4096;
    const Bytes raw = Cat(test::Words(3 * BLOCK), test::Noise(100 * BLOCK));
    // Streams that lie next to each other differ in length from nothing to over 90 blocks, so the
    // output of a short one could easily overtake a long one if the order were not kept.
    const std::vector<std::size_t> sizes = {0, 10, BLOCK, 0, 0, BLOCK + 1, 2 * BLOCK, 1, 90 * BLOCK + 7, 0};
    // The reference: a separate one-thread writer with the same block size for just this slice.
    auto own = [&](std::size_t at, std::size_t n) {
        Bytes out;
        ChunkStreamWriter w([&out](const std::uint8_t* d, std::size_t k) { out.insert(out.end(), d, d + k); },
                            BLOCK);
        w.Write(raw.data() + at, n);
        w.Flush();
        return out;
    };
    for (unsigned threads : {1u, 2u, 7u}) {
        // 3333 splits each block over several writes, while 200 blocks is more than any stream
        // has, so each stream arrives in one write.
        for (std::size_t piece : {std::size_t(3333), 200 * BLOCK}) {
            std::vector<Bytes> got;
            Bytes current;
            ParallelChunkWriter p(
                [&](const std::uint8_t* d, std::size_t n) { current.insert(current.end(), d, d + n); },
                threads, BLOCK);
            // Runs when a stream's last bytes have reached the sink, so "current" holds exactly
            // that stream. The clear after the move puts the vector back into a known empty state
            // for the next one.
            p.SetStreamEnd([&] {
                got.push_back(std::move(current));
                current.clear();
            });
            std::size_t at = 0;
            for (std::size_t n : sizes) {
                // An empty stream makes no write at all; only EndStream announces it, and it still
                // has to produce an entry in "got".
                for (std::size_t off = 0; off < n; off += piece)
                    p.Write(std::span<const std::uint8_t>(raw).subspan(at + off, std::min(piece, n - off)));
                p.EndStream();
                // Only the odd part of the length moves the start, so streams overlap in the raw
                // data and begin at different offsets. The checking loop repeats this sum and must
                // stay in step with it.
                at += n % BLOCK;
            }
            // EndStream may return while blocks are still with the workers; after the flush all
            // streams have reached the sink and can be compared.
            p.Flush();
            EXPECT_TRUE(current.empty());
            // Stops here if a stream end was lost or reported twice, because the loop below
            // indexes "got" by stream.
            ASSERT_EQ(got.size(), sizes.size()) << "threads " << threads;
            at = 0;
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                EXPECT_EQ(got[i], own(at, sizes[i]))
                    << "stream " << i << " threads " << threads << " piece " << piece;
                at += sizes[i] % BLOCK;
            }
        }
    }
}

}  // namespace
}  // namespace rf::core
