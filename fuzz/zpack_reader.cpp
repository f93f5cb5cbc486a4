// libFuzzer target: the ZPack reader on arbitrary bytes, handed in pieces, with every member it
// reports decoded as a chunk stream. Only FormatError may end a malformed archive.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/formats/ChunkStreamReader.h"
#include "core/formats/FormatError.h"
#include "core/formats/ResourceNames.h"
#include "core/formats/ZPackReader.h"
#include "core/formats/ZPackTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Allocated once and reused, since its contents do not matter between inputs.
    static std::vector<std::uint8_t> buf(1000000);
    // The first byte sets the piece size, from 1 byte (0) to 16,321 bytes (255). With 1 the pieces
    // are 65 bytes, so a 100-byte archive arrives as 65 and then 35.
    const std::size_t piece = 1 + static_cast<std::size_t>(data[0]) * 64;
    std::span<const std::uint8_t> archive(data + 1, size - 1);
    // The table parse has its own try, so a table it refuses still goes on to the streaming reader
    // below.
    try {
        (void)rf::core::ZPackTable::Parse(archive.first(std::min<std::size_t>(archive.size(), 10240)));
    } catch (const rf::core::FormatError&) {
    }
    rf::core::ZPackReader reader;
    try {
        bool done = false;
        for (std::size_t off = 0; off < archive.size() && !done; off += piece) {
            auto in = archive.subspan(off, std::min(piece, archive.size() - off));
            // One piece can complete several events, so Next is called again on the same span
            // until it asks for more input or reports the end.
            for (;;) {
                auto e = reader.Next(in);
                if (e == rf::core::ZPackReader::EEvent::NeedInput) break;
                if (e == rf::core::ZPackReader::EEvent::Done) {
                    done = true;
                    break;
                }
                if (e == rf::core::ZPackReader::EEvent::Member) {
                    if (!rf::core::ResourceNames::IsSafeMemberName(reader.Member().name)) __builtin_trap();
                    rf::core::ChunkStreamReader member(reader.MemberBytes());
                    // Caught per member, so a member with a broken chunk stream does not stop the
                    // members after it from being read.
                    try {
                        while (member.Read(buf.data(), buf.size()) > 0) {
                        }
                    } catch (const rf::core::FormatError&) {
                    }
                }
            }
        }
        // Called once the pieces run out or the reader is done. It sits inside the try, so a
        // FormatError for an archive that ends too early is accepted as well.
        reader.Finish();
    } catch (const rf::core::FormatError&) {
    }
    return 0;
}
