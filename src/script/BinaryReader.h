#pragma once
// The binary reader scripts get over a data asset or a packed file: little-endian numbers, strings
// with a 7-bit-encoded length, byte arrays, and its Position and Length. A read that would go past the
// end raises "end of data" and leaves Position where it was. Whoever hands a reader to a script closes
// it when the script's callback returns; a kept reader then raises "reader is closed".
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace rf::script {

class ByteArray;

class BinaryReader : public engine::Object {
  public:
    static constexpr const char* END_OF_DATA_TEXT = "end of data";
    static constexpr const char* CLOSED_TEXT = "reader is closed";

    // Reads bytes kept alive by owner (the asset or buffer they belong to), or its own copy.
    BinaryReader(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner);
    explicit BinaryReader(std::vector<std::uint8_t> bytes);

    const char* KindName() const override { return "BinaryReader"; }

    int ReadByte();
    bool ReadBoolean();
    int ReadInt16();
    int ReadUInt16();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int64_t ReadInt64();
    float ReadSingle();
    double ReadDouble();
    // A 7-bit-encoded length (at most five bytes, as a 32-bit count), then that many UTF-8 bytes.
    std::string ReadString();
    std::shared_ptr<ByteArray> ReadBytes(std::int64_t count);

    std::int64_t Position() const;
    std::int64_t Length() const;

    bool IsClosed() const { return closed_; }
    // Drops the bytes; every later read raises.
    void Close();

  private:
    // The next n bytes, advancing past them; throws (moving nothing) when fewer are left.
    const std::uint8_t* Take(std::size_t n);
    void CheckOpen() const;

    std::vector<std::uint8_t> own_;
    std::shared_ptr<const void> owner_;
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    bool closed_ = false;
};

}  // namespace rf::script
