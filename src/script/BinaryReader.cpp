/*
 * Decodes values from a span of bytes at a moving position. Fixed-size reads go through Take,
 * which checks for closure and remaining length before it advances; ReadString decodes its own
 * prefix and moves only at the end. The bytes belong either to the reader itself or to an owner it
 * holds on to.
 */
#include "script/BinaryReader.h"

#include <bit>
#include <cstring>

#include "script/ByteArray.h"
#include "script/ScriptError.h"

namespace rf::script {
namespace {

// Builds the value from the highest byte down, whatever the host's byte order: bytes 34 12 give
// 0x12, then 0x1234.
template <typename T>
T LoadLe(const std::uint8_t* p) {
    std::make_unsigned_t<T> v = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) v = static_cast<decltype(v)>((v << 8) | p[i]);
    return static_cast<T>(v);
}

}  // namespace

BinaryReader::BinaryReader(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner)
    : owner_(std::move(owner)), bytes_(bytes) {}

// bytes_ views own_, so own_ must stay declared before it to be filled first.
BinaryReader::BinaryReader(std::vector<std::uint8_t> bytes) : own_(std::move(bytes)), bytes_(own_) {}

void BinaryReader::CheckOpen() const {
    if (closed_) throw ScriptError(CLOSED_TEXT);
}

const std::uint8_t* BinaryReader::Take(std::size_t n) {
    CheckOpen();
    // pos_ never exceeds the size, so the subtraction cannot wrap, while pos_ + n could.
    if (n > bytes_.size() - pos_) throw ScriptError(END_OF_DATA_TEXT);
    const std::uint8_t* p = bytes_.data() + pos_;
    pos_ += n;
    return p;
}

int BinaryReader::ReadByte() {
    return *Take(1);
}
bool BinaryReader::ReadBoolean() {
    return *Take(1) != 0;
}
int BinaryReader::ReadInt16() {
    return LoadLe<std::int16_t>(Take(2));
}
int BinaryReader::ReadUInt16() {
    return LoadLe<std::uint16_t>(Take(2));
}
std::int32_t BinaryReader::ReadInt32() {
    return LoadLe<std::int32_t>(Take(4));
}
std::uint32_t BinaryReader::ReadUInt32() {
    return LoadLe<std::uint32_t>(Take(4));
}
std::int64_t BinaryReader::ReadInt64() {
    return LoadLe<std::int64_t>(Take(8));
}
float BinaryReader::ReadSingle() {
    return std::bit_cast<float>(LoadLe<std::uint32_t>(Take(4)));
}
double BinaryReader::ReadDouble() {
    return std::bit_cast<double>(LoadLe<std::uint64_t>(Take(8)));
}

std::string BinaryReader::ReadString() {
    CheckOpen();
    // Decode the length without moving, so a string that runs past the end leaves Position alone.
    std::size_t at = pos_;
    std::uint32_t length = 0;
    // The lowest 7 bits come first: AC 02 is 0x2C + (2 << 7) = 300.
    for (int shift = 0;; shift += 7) {
        if (shift > 28) throw ScriptError("bad 7-bit encoded string length");
        if (at >= bytes_.size()) throw ScriptError(END_OF_DATA_TEXT);
        std::uint8_t b = bytes_[at++];
        // The fifth byte has room for four bits only, 28 to 31, and may not ask for a sixth.
        if (shift == 28 && (b & 0xF0) != 0) throw ScriptError("bad 7-bit encoded string length");
        length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    if (length > 0x7FFFFFFF) throw ScriptError("bad 7-bit encoded string length");
    if (length > bytes_.size() - at) throw ScriptError(END_OF_DATA_TEXT);
    std::string s(reinterpret_cast<const char*>(bytes_.data() + at), length);
    pos_ = at + length;
    return s;
}

std::shared_ptr<ByteArray> BinaryReader::ReadBytes(std::int64_t count) {
    CheckOpen();
    if (count < 0) throw ScriptError("count must not be negative");
    // Compared in 64 bits before narrowing to size_t, so a huge count cannot shrink into range.
    if (static_cast<std::uint64_t>(count) > bytes_.size() - pos_) throw ScriptError(END_OF_DATA_TEXT);
    const std::uint8_t* p = Take(static_cast<std::size_t>(count));
    return std::make_shared<ByteArray>(std::vector<std::uint8_t>(p, p + count));
}

std::int64_t BinaryReader::Position() const {
    CheckOpen();
    return static_cast<std::int64_t>(pos_);
}

std::int64_t BinaryReader::Length() const {
    CheckOpen();
    return static_cast<std::int64_t>(bytes_.size());
}

void BinaryReader::Close() {
    closed_ = true;
    // Drops the view before the storage it points into. Nothing sets closed_ back, so closing is
    // final and a second call changes nothing.
    bytes_ = {};
    pos_ = 0;
    own_.clear();
    own_.shrink_to_fit();
    owner_.reset();
}

}  // namespace rf::script
