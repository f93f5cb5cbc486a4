/*
 * Checks how frames are built and how they are recovered from a byte stream that arrives in
 * arbitrary pieces. A frame is two marker bytes, a little-endian 32-bit total that counts the 6
 * header bytes too, and the body, with every byte XORed with one key. The helpers build such
 * frames independently of FrameCodec, so codec and reassembler are measured against a second
 * construction. The reassembler is driven in a fixed rhythm: Feed a piece, then call Next until it
 * returns false, using each body before feeding again.
 */
#include "core/wire/FrameCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/wire/FrameReassembler.h"
#include "core/wire/WireError.h"

namespace rf::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes B(std::string_view s) {
    return Bytes(s.begin(), s.end());
}
std::string S(std::span<const std::uint8_t> b) {
    return std::string(b.begin(), b.end());
}

// A frame as the wire table gives it, built by hand, unscrambled.
Bytes RawFrame(std::int32_t total, std::string_view body) {
    // The total is a separate argument, not derived from the body, so that tests can state lengths
    // that are wrong.
    Bytes f = {0xC0, 0x91};
    // The cast to unsigned makes the shifts well defined for negative totals as well: INT32_MIN
    // comes out as 00 00 00 80.
    for (int i = 0; i < 4; ++i)
        f.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(total) >> (8 * i)));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// XOR with the same key undoes itself, so this serves for scrambling and unscrambling alike.
Bytes Xor(Bytes b, std::uint8_t key) {
    for (auto& x : b) x ^= key;
    return b;
}

// Feeds the stream in the given pieces and collects every body, in order.
std::vector<std::string> Reassemble(FrameReassembler& r, const Bytes& stream, std::vector<std::size_t> cuts) {
    std::vector<std::string> out;
    std::size_t off = 0;
    // The end of the stream is the last cut, so an empty list means one single read. Cuts must
    // ascend and stay within the stream, or the unsigned difference below would wrap.
    cuts.push_back(stream.size());
    for (std::size_t cut : cuts) {
        // Each body is copied to a string as soon as Next yields it, because the span is only a
        // view and does not own its bytes.
        r.Feed(std::span(stream).subspan(off, cut - off));
        off = cut;
        std::span<const std::uint8_t> body;
        while (r.Next(body)) out.push_back(S(body));
    }
    return out;
}

TEST(FrameCodec, BuildsHeaderLengthAndScramblesEveryByte) {
    EXPECT_EQ(FrameCodec::Build(B("abc"), 0), RawFrame(9, "abc"));
    EXPECT_EQ(FrameCodec::Build(B("abc"), 0x5A), Xor(RawFrame(9, "abc"), 0x5A));
    EXPECT_EQ(FrameCodec::Build({}, 0x11), Xor(RawFrame(6, ""), 0x11));
    // The word-at-a-time path and the byte tail agree.
    Bytes body(37);
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<std::uint8_t>(i * 7);
    EXPECT_EQ(FrameCodec::Build(body, 0xA7), Xor(RawFrame(43, S(body)), 0xA7));
}

TEST(FrameReassembler, TwoFramesAndAPartialThirdInOneRead) {
    const std::uint8_t key = 0x3C;
    Bytes stream = Xor(RawFrame(7, "a"), key);
    for (auto* part : {"bb", "third"}) {
        Bytes f = Xor(RawFrame(static_cast<std::int32_t>(6 + std::strlen(part)), part), key);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    FrameReassembler r(key);
    // The frames take 7, 8 and 11 bytes, so this read ends three bytes into the third header.
    const std::size_t firstRead = 7 + 8 + 3;
    EXPECT_EQ(Reassemble(r, Bytes(stream.begin(), stream.begin() + firstRead), {}),
              (std::vector<std::string>{"a", "bb"}));
    EXPECT_EQ(r.Buffered(), 3u);
    // Now 8 bytes of the third frame are there: its header is complete and the length is known,
    // but only 2 of the 5 body bytes have come, so Next must still refuse.
    r.Feed(std::span(stream).subspan(firstRead, 5));
    std::span<const std::uint8_t> body;
    EXPECT_FALSE(r.Next(body));
    r.Feed(std::span(stream).subspan(firstRead + 5));
    ASSERT_TRUE(r.Next(body));
    EXPECT_EQ(S(body), "third");
    EXPECT_EQ(r.Buffered(), 0u);
}

TEST(FrameReassembler, SplitsAnywhereGiveTheSameFrames) {
    struct Case {
        const char* name;
        std::vector<std::size_t> cuts;
    };
    // Frames: "hello" (11 bytes), empty (6), "xyz" (9): 26 bytes in all.
    Bytes stream = RawFrame(11, "hello");
    // The empty frame sits in the middle on purpose, since it is delivered only once a later byte
    // has arrived.
    for (auto& f : {RawFrame(6, ""), RawFrame(9, "xyz")}) stream.insert(stream.end(), f.begin(), f.end());
    stream = Xor(stream, 0xEE);
    const std::vector<std::string> want = {"hello", "", "xyz"};
    for (const Case& c : std::vector<Case>{
             {"whole", {}},
             {"header after 4 bytes", {4}},
             {"header after 1 byte", {1}},
             {"inside the body", {8}},
             {"at a frame boundary", {11, 17}},
             {"byte by byte",
              {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}}}) {
        // A new reassembler for each case keeps leftovers of one split from reaching the next.
        FrameReassembler r(0xEE);
        EXPECT_EQ(Reassemble(r, stream, c.cuts), want) << c.name;
    }
}

TEST(FrameReassembler, HeaderSplitAfterFourBytesDeliversNothingUntilTheRest) {
    Bytes f = Xor(RawFrame(10, "body"), 1);
    FrameReassembler r(1);
    // Four bytes hold the marker and only half of the length, so no length may be judged yet.
    r.Feed(std::span(f).first(4));
    std::span<const std::uint8_t> body;
    EXPECT_FALSE(r.Next(body));
    r.Feed(std::span(f).subspan(4));
    ASSERT_TRUE(r.Next(body));
    EXPECT_EQ(S(body), "body");
}

TEST(FrameReassembler, EmptyLastFrameWaitsForOneMoreByte) {
    FrameReassembler r(9);
    Bytes empty = Xor(RawFrame(6, ""), 9);
    r.Feed(empty);
    std::span<const std::uint8_t> body;
    // All six bytes of the frame are present, yet nothing is delivered until a seventh is
    // buffered.
    EXPECT_FALSE(r.Next(body));
    EXPECT_EQ(r.Buffered(), 6u);
    Bytes next = Xor(RawFrame(7, "z"), 9);
    // This byte belongs to the next frame. It releases the empty one and then stays buffered as
    // the start of its own header, so the following Next returns false.
    r.Feed(std::span(next).first(1));
    ASSERT_TRUE(r.Next(body));
    EXPECT_TRUE(body.empty());
    EXPECT_FALSE(r.Next(body));
}

TEST(FrameReassembler, BrokenAndOversizedLengthsThrowAfterTheGoodFrames) {
    struct Case {
        const char* name;
        std::int32_t total;
        std::uint64_t maxFrame;
    };
    for (const Case& c : std::vector<Case>{{"length 5", 5, 0},
                                           {"length 0", 0, 0},
                                           {"negative", INT32_MIN, 0},
                                           {"over the limit", 1001, 1000}}) {
        // A limit of 0 does not reject the 8-byte good frame, so it does not mean a maximum of
        // zero bytes.
        FrameReassembler r(0x42, c.maxFrame);
        Bytes stream = RawFrame(8, "ok");
        Bytes bad = RawFrame(c.total, "x");
        stream.insert(stream.end(), bad.begin(), bad.end());
        // Feeding the bad header raises nothing. The error comes from the Next call that reaches
        // it, after the good frame was handed out. In the 1001 case only 7 bytes of that frame are
        // present, so the stated length alone is enough to refuse it.
        r.Feed(Xor(stream, 0x42));
        std::span<const std::uint8_t> body;
        ASSERT_TRUE(r.Next(body)) << c.name;
        EXPECT_EQ(S(body), "ok");
        EXPECT_THROW(r.Next(body), WireError) << c.name;
    }
    // At the limit is fine.
    FrameReassembler r(0, 1000);
    // The limit applies to the whole frame: 994 body bytes and 6 of header make exactly 1000.
    Bytes big(994, 'q');
    r.Feed(FrameCodec::Build(big, 0));
    std::span<const std::uint8_t> body;
    ASSERT_TRUE(r.Next(body));
    EXPECT_EQ(body.size(), 994u);
}

TEST(FrameReassembler, ClearDropsThePartialFrame) {
    FrameReassembler r(0);
    Bytes f = FrameCodec::Build(B("lost"), 0);
    // The frame has 10 bytes, so 2 are missing. Without Clear, the first two bytes of the next
    // frame would be taken as the end of this body.
    r.Feed(std::span(f).first(8));
    r.Clear();
    EXPECT_EQ(r.Buffered(), 0u);
    Bytes g = FrameCodec::Build(B("kept"), 0);
    r.Feed(g);
    std::span<const std::uint8_t> body;
    ASSERT_TRUE(r.Next(body));
    EXPECT_EQ(S(body), "kept");
}

TEST(FrameReassembler, RandomFramesInRandomReadsComeOutWhole) {
    // The fixed seed makes every run use the same frames and the same cuts.
    std::mt19937 rng(7);
    std::vector<Bytes> frames;
    Bytes stream;
    for (int i = 0; i < 300; ++i) {
        Bytes body(rng() % 3000);
        for (auto& x : body) x = static_cast<std::uint8_t>(rng());
        FrameCodec::AppendFrame(stream, body, 0x9D);
        // The move must follow AppendFrame, which still reads the body.
        frames.push_back(std::move(body));
    }
    // One empty frame would wait at the very end; end on a non-empty one.
    FrameCodec::AppendFrame(stream, B("end"), 0x9D);
    frames.push_back(B("end"));
    FrameReassembler r(0x9D);
    std::size_t got = 0, off = 0;
    while (off < stream.size()) {
        // Reads run from 1 to 8192 bytes and bodies from 0 to 2999, so a read may carry several
        // frames and a frame may span several reads.
        std::size_t n = std::min<std::size_t>(1 + rng() % 8192, stream.size() - off);
        r.Feed(std::span(stream).subspan(off, n));
        off += n;
        std::span<const std::uint8_t> body;
        while (r.Next(body)) {
            // Guards the index below in case more frames come out than went in.
            ASSERT_LT(got, frames.size());
            ASSERT_EQ(Bytes(body.begin(), body.end()), frames[got]) << "frame " << got;
            ++got;
        }
    }
    EXPECT_EQ(got, frames.size());
}

}  // namespace
}  // namespace rf::core
