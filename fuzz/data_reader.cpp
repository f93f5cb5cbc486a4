// libFuzzer target: every message-body read on arbitrary bytes. The first bytes pick a sequence of
// reads; each must give its value, its short-data value or a WireError, never crash or read past the
// body, and a short read must not move the position.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/wire/ByteStream.h"
#include "core/wire/DataReader.h"
#include "core/wire/WireError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte sets how many of the following bytes are operations, and the rest is the
    // body. With data[0] = 35 and size 10, 35 % 32 gives 3 operations and a body of 6 bytes. The
    // min keeps the program inside the input.
    const std::size_t ops = std::min<std::size_t>(data[0] % 32, size - 1);
    std::span<const std::uint8_t> program(data + 1, ops);
    std::span<const std::uint8_t> body(data + 1 + ops, size - 1 - ops);
    auto stream = rf::core::ByteStream::Fixed(body);
    rf::core::DataReader r(stream);
    for (std::uint8_t op : program) {
        const std::size_t before = stream.Position();
        // The high four bits give the length argument, so negative and zero lengths are tried too.
        // For op 20 (0x14) the count is 1 - 2 = -1 and 20 % 12 = 8 picks ReadString(-1).
        const std::int64_t count = static_cast<std::int64_t>(op >> 4) - 2;  // -2..13
        bool moved = true;
        try {
            switch (op % 12) {
                case 0:
                    r.ReadBoolean();
                    break;
                case 1:
                    r.ReadByte();
                    break;
                case 2:
                    r.ReadUInt16();
                    break;
                case 3:
                    r.ReadUInt32();
                    break;
                case 4:
                    r.ReadInt32();
                    break;
                case 5:
                    r.ReadInt64();
                    break;
                case 6:
                    r.ReadFloat();
                    break;
                case 7:
                    r.ReadDouble();
                    break;
                case 8:
                    r.ReadString(count);
                    break;
                case 9:
                    // An empty result marks a short read. The flag is then checked after the
                    // switch, because no exception reports this case.
                    moved = r.ReadBytes(count).has_value();
                    break;
                case 10:
                    r.ReadBuffer();
                    break;
                default:
                    // The modulus keeps the target within 0 to body.size(), the end included: op
                    // 11 on a 4-byte body seeks to 11 % 5 = 1. With an empty body it is 0.
                    stream.Seek(op % (body.size() + 1));
                    break;
            }
        } catch (const rf::core::WireError&) {
            // A read that throws must leave the position where it was before the operation.
            if (stream.Position() != before) std::abort();
        }
        if (!moved && stream.Position() != before) std::abort();
        if (stream.Position() > body.size()) std::abort();
    }
    return 0;
}
