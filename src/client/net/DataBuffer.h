#pragma once
// The byte buffer the scripts build message bodies in and read received bodies from. Integers are
// little-endian, floats big-endian, doubles written big-endian and read as they stand; text is Big5.
// A buffer is one of three kinds, fixed when it is made: writing in memory, reading over given bytes,
// or writing to a file. Reads on short data give their short-data value and consume nothing
// (ReadFloat and ReadBuffer raise an error instead); using a part the buffer's kind lacks (writing to
// a reading buffer, reading from a file buffer) or using it after Close raises an error.
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/wire/ByteStream.h"
#include "engine/Object.h"

namespace rf {

namespace script {
class ByteArray;
}
class TextEncoding;

class DataBuffer : public engine::Object {
  public:
    // Writing, in memory.
    DataBuffer();
    // Reading, over a copy of bytes.
    explicit DataBuffer(std::span<const std::uint8_t> bytes);
    // write: writing to the file, opened for reading and writing, created if missing, position 0 (an
    // existing file is overwritten from its start, not cut). Not write: reading from an empty stream
    // (the file is not used).
    DataBuffer(const std::string& fileName, bool write);
    ~DataBuffer() override;

    const char* KindName() const override { return "DataBuffer"; }

    static std::shared_ptr<TextEncoding> BIG5Encoding();
    static std::shared_ptr<TextEncoding> UnicodeEncoding();

    // Bytes between the position and the end.
    std::int64_t length() const;

    void WriteBoolean(bool v);
    void WriteByte(std::uint8_t v);
    void WriteUInt16(std::uint16_t v);
    void WriteUInt32(std::uint32_t v);
    void WriteInt32(std::int32_t v);
    void WriteInt64(std::int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteString(std::string_view utf8);
    void WriteBytes(std::span<const std::uint8_t> bytes);
    void WriteBuffer(std::span<const std::uint8_t> bytes);

    bool ReadBoolean();
    int ReadByte();
    int ReadUInt16();
    std::uint32_t ReadUInt32();
    std::int32_t ReadInt32();
    std::string ReadInt64();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString(std::int64_t n);
    std::shared_ptr<script::ByteArray> ReadBytes(std::int64_t n);
    std::string ReadBuffer();

    void Seek(std::int64_t position);
    std::shared_ptr<script::ByteArray> ToBytes();
    void Flush();
    void Clear();
    void Close();

  private:
    void Write(const std::uint8_t* p, std::size_t n);
    // The stream a read works on, after the short-data check: null when short (nothing to read).
    core::ByteStream* ReadStream(std::size_t size);
    core::ByteStream& Stream() const;

    std::optional<core::ByteStream> stream;
    std::unique_ptr<std::fstream> fs;
    bool writer = false;
    bool reader = false;
};

}  // namespace rf
