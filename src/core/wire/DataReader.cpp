/*
 * Each read peeks at the bytes it needs, moves the position only once they are known to be there,
 * and converts them through DataEncoding. The position lives in the ByteStream, which is held by
 * reference and must outlive the reader. A pointer from Peek stays usable after Skip, because
 * skipping changes the position and leaves the bytes in place.
 */
#include "core/wire/DataReader.h"

#include "core/wire/DataEncoding.h"
#include "core/wire/WireError.h"

namespace rf::core {
namespace {

// Runs before the count is cast to size_t: -1 would become the largest size and pass for short
// data instead of an error. Zero is accepted.
void CheckCount(std::int64_t n) {
    if (n < 0) throw WireError("Non-negative number required. (count " + std::to_string(n) + ")");
}

}  // namespace

bool DataReader::ReadBoolean() {
    const std::uint8_t* p = s_.Peek(1);
    if (!p) return false;
    s_.Skip(1);
    return *p != 0;
}

std::uint8_t DataReader::ReadByte() {
    const std::uint8_t* p = s_.Peek(1);
    if (!p) return 0;
    s_.Skip(1);
    return *p;
}

std::uint16_t DataReader::ReadUInt16() {
    const std::uint8_t* p = s_.Peek(2);
    if (!p) return 0;
    s_.Skip(2);
    return DataEncoding::GetUInt16(p);
}

std::uint32_t DataReader::ReadUInt32() {
    const std::uint8_t* p = s_.Peek(4);
    if (!p) return 0;
    s_.Skip(4);
    return DataEncoding::GetUInt32(p);
}

// The same four bytes taken as signed: FF FF FF FF gives -1.
std::int32_t DataReader::ReadInt32() {
    return static_cast<std::int32_t>(ReadUInt32());
}

std::int64_t DataReader::ReadInt64() {
    const std::uint8_t* p = s_.Peek(8);
    if (!p) return 0;
    s_.Skip(8);
    return static_cast<std::int64_t>(DataEncoding::GetUInt64(p));
}

float DataReader::ReadFloat() {
    const std::uint8_t* p = s_.Peek(4);
    if (!p) throw WireError(READ_PAST_END_TEXT);
    s_.Skip(4);
    return DataEncoding::GetFloat(p);
}

double DataReader::ReadDouble() {
    const std::uint8_t* p = s_.Peek(8);
    if (!p) return 0;
    s_.Skip(8);
    return DataEncoding::GetDouble(p);
}

std::string DataReader::ReadString(std::int64_t n) {
    CheckCount(n);
    if (n == 0) return {};
    const std::uint8_t* p = s_.Peek(static_cast<std::size_t>(n));
    if (!p) return {};
    s_.Skip(static_cast<std::size_t>(n));
    return DataEncoding::DecodeText(
        std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)));
}

std::optional<std::vector<std::uint8_t>> DataReader::ReadBytes(std::int64_t n) {
    CheckCount(n);
    const std::uint8_t* p = s_.Peek(static_cast<std::size_t>(n));
    if (!p) return std::nullopt;
    s_.Skip(static_cast<std::size_t>(n));
    return std::vector<std::uint8_t>(p, p + n);
}

// The count is only peeked at first, so a negative count or a short body throws with the position
// still in front of the count. A count of 3 needs 4 + 3 = 7 bytes, skipped in one step. The body
// is returned as raw bytes, without Big5 decoding.
std::string DataReader::ReadBuffer() {
    const std::uint8_t* p = s_.Peek(4);
    if (!p) throw WireError(READ_PAST_END_TEXT);
    const auto count = static_cast<std::int32_t>(DataEncoding::GetUInt32(p));
    CheckCount(count);
    const std::uint8_t* body = s_.Peek(4 + static_cast<std::size_t>(count));
    if (!body) throw WireError(READ_PAST_END_TEXT);
    s_.Skip(4 + static_cast<std::size_t>(count));
    return std::string(reinterpret_cast<const char*>(body + 4), static_cast<std::size_t>(count));
}

}  // namespace rf::core
