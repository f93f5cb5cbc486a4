/*
 * Writes and reads typed values over one of two backings: a memory stream, or a file opened for
 * writing. The constructors pick the backing and set either writer or reader, and Close() drops
 * everything. All typed writers end in Write(), which chooses the backing. Typed readers other
 * than ReadFloat() and ReadBuffer() ask ReadStream() first and give zero, empty or null when too
 * few bytes remain; those two go straight to core::DataReader. Whatever needs the memory stream
 * goes through Stream(), which throws for a file buffer or a closed one.
 */
#include "client/net/DataBuffer.h"

#include <stdexcept>

#include "client/bridge/TextEncoding.h"
#include "core/wire/DataEncoding.h"
#include "core/wire/DataReader.h"
#include "core/wire/WireError.h"
#include "script/ByteArray.h"

namespace rf {

namespace {

using core::DataEncoding;

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string("DataBuffer: ") + what);
}

}  // namespace

DataBuffer::DataBuffer() : stream(std::in_place), writer(true) {}

DataBuffer::DataBuffer(std::span<const std::uint8_t> bytes)
    : stream(core::ByteStream::Fixed(bytes)), reader(true) {}

DataBuffer::DataBuffer(const std::string& fileName, bool write) {
    if (!write) {
        stream.emplace();
        reader = true;
        return;
    }
    // Open for reading and writing without cutting an existing file; create it when missing.
    fs = std::make_unique<std::fstream>(fileName, std::ios::in | std::ios::out | std::ios::binary);
    // Opening for both reading and writing fails when the file does not exist. Opening for output
    // alone creates it, and it is then reopened in the mode that Seek() needs.
    if (!fs->is_open()) {
        fs = std::make_unique<std::fstream>(fileName, std::ios::out | std::ios::binary);
        if (fs->is_open()) {
            fs->close();
            fs->open(fileName, std::ios::in | std::ios::out | std::ios::binary);
        }
    }
    if (!fs->is_open()) throw std::runtime_error("DataBuffer: cannot open " + fileName + " for writing");
    writer = true;
}

DataBuffer::~DataBuffer() = default;

std::shared_ptr<TextEncoding> DataBuffer::BIG5Encoding() {
    return TextEncoding::FromCodePage(950);
}

std::shared_ptr<TextEncoding> DataBuffer::UnicodeEncoding() {
    return TextEncoding::FromCodePage(1200);
}

core::ByteStream& DataBuffer::Stream() const {
    // A file buffer leaves stream empty, so length(), ToBytes() and Clear() throw on it; fs only
    // decides which text the error carries.
    if (!stream) Fail(fs ? "a file buffer has no memory stream" : "the buffer was closed");
    return const_cast<core::ByteStream&>(*stream);
}

std::int64_t DataBuffer::length() const {
    return static_cast<std::int64_t>(Stream().Remaining());
}

void DataBuffer::Write(const std::uint8_t* p, std::size_t n) {
    // Close() empties stream and clears both flags, so without a writer a stream that is still
    // there means a reading buffer.
    if (!writer) Fail(stream ? "a reading buffer cannot be written" : "the buffer was closed");
    if (fs) {
        fs->write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
        // The stream's error state is not cleared here, so after one failed write the following
        // ones throw too.
        if (!*fs) Fail("writing the file failed");
        return;
    }
    stream->Write(p, n);
}

void DataBuffer::WriteBoolean(bool v) {
    const std::uint8_t b = v ? 1 : 0;
    Write(&b, 1);
}
void DataBuffer::WriteByte(std::uint8_t v) {
    Write(&v, 1);
}
void DataBuffer::WriteUInt16(std::uint16_t v) {
    std::uint8_t b[2];
    DataEncoding::PutUInt16(b, v);
    Write(b, 2);
}
void DataBuffer::WriteUInt32(std::uint32_t v) {
    std::uint8_t b[4];
    DataEncoding::PutUInt32(b, v);
    Write(b, 4);
}
void DataBuffer::WriteInt32(std::int32_t v) {
    // The cast keeps the bit pattern: -1 goes out as 0xFFFFFFFF, and ReadInt32() takes the same
    // four bytes.
    WriteUInt32(static_cast<std::uint32_t>(v));
}
void DataBuffer::WriteInt64(std::int64_t v) {
    std::uint8_t b[8];
    DataEncoding::PutUInt64(b, static_cast<std::uint64_t>(v));
    Write(b, 8);
}
void DataBuffer::WriteFloat(float v) {
    std::uint8_t b[4];
    DataEncoding::PutFloat(b, v);
    Write(b, 4);
}
void DataBuffer::WriteDouble(double v) {
    std::uint8_t b[8];
    DataEncoding::PutDouble(b, v);
    Write(b, 8);
}
void DataBuffer::WriteString(std::string_view utf8) {
    // No count is written with the text. A reader must know the length of the encoded bytes, which
    // can differ from that of the UTF-8 input.
    const std::string big5 = DataEncoding::EncodeText(utf8);
    Write(reinterpret_cast<const std::uint8_t*>(big5.data()), big5.size());
}
void DataBuffer::WriteBytes(std::span<const std::uint8_t> bytes) {
    Write(bytes.data(), bytes.size());
}
void DataBuffer::WriteBuffer(std::span<const std::uint8_t> bytes) {
    // The largest count allowed is 2,147,483,647, the top of a signed 32-bit integer. The check
    // precedes the first write, so a refused buffer leaves no stray count behind.
    if (bytes.size() > 0x7FFFFFFF) Fail("a buffer of more than 2 GiB cannot carry its count");
    std::uint8_t b[4];
    DataEncoding::PutUInt32(b, static_cast<std::uint32_t>(bytes.size()));
    Write(b, 4);
    Write(bytes.data(), bytes.size());
}

// The length check comes first, on the memory stream; only a read that has its bytes needs a reader.
core::ByteStream* DataBuffer::ReadStream(std::size_t size) {
    core::ByteStream& s = Stream();
    // Null leaves the position where it was. With 10 bytes and position 8, a read of 2 is served
    // and a read of 4 is not. A writing buffer that is short of bytes also gets null here, not the
    // error below.
    if (s.Position() + size > s.Length() || s.Position() > s.Length()) return nullptr;
    if (!reader) Fail("a writing buffer has no reader");
    return &s;
}

bool DataBuffer::ReadBoolean() {
    // The false for missing bytes looks the same as a stored false; callers that must tell them
    // apart can check length() first.
    auto* s = ReadStream(1);
    return s ? core::DataReader(*s).ReadBoolean() : false;
}
int DataBuffer::ReadByte() {
    auto* s = ReadStream(1);
    return s ? core::DataReader(*s).ReadByte() : 0;
}
int DataBuffer::ReadUInt16() {
    auto* s = ReadStream(2);
    return s ? core::DataReader(*s).ReadUInt16() : 0;
}
std::uint32_t DataBuffer::ReadUInt32() {
    auto* s = ReadStream(4);
    return s ? core::DataReader(*s).ReadUInt32() : 0;
}
std::int32_t DataBuffer::ReadInt32() {
    auto* s = ReadStream(4);
    return s ? core::DataReader(*s).ReadInt32() : 0;
}
std::string DataBuffer::ReadInt64() {
    auto* s = ReadStream(8);
    // The value is returned as decimal text, so missing bytes give "0" and not an empty string.
    return std::to_string(s ? core::DataReader(*s).ReadInt64() : 0);
}
float DataBuffer::ReadFloat() {
    // No length check first: short data is an error here, not a value.
    if (!reader) Fail(stream ? "a writing buffer has no reader" : "the buffer was closed");
    return core::DataReader(Stream()).ReadFloat();
}
double DataBuffer::ReadDouble() {
    auto* s = ReadStream(8);
    return s ? core::DataReader(*s).ReadDouble() : 0.0;
}
std::string DataBuffer::ReadString(std::int64_t n) {
    // Negative counts are refused before the cast to size_t would make them huge. A count of 0
    // returns before the stream is touched, so it works even on a closed buffer.
    if (n < 0) Fail("ReadString needs a count of 0 or more");
    if (n == 0) return {};
    auto* s = ReadStream(static_cast<std::size_t>(n));
    return s ? core::DataReader(*s).ReadString(n) : std::string();
}
std::shared_ptr<script::ByteArray> DataBuffer::ReadBytes(std::int64_t n) {
    if (n < 0) Fail("ReadBytes needs a count of 0 or more");
    auto* s = ReadStream(static_cast<std::size_t>(n));
    // Null marks missing bytes, unlike ReadString(), which gives an empty string. A count of 0 is
    // not cut short here, so a closed buffer still throws.
    if (!s) return nullptr;
    auto bytes = core::DataReader(*s).ReadBytes(n);
    return std::make_shared<script::ByteArray>(std::move(*bytes));
}
std::string DataBuffer::ReadBuffer() {
    // As in ReadFloat(), there is no length check of its own and no default value; the read goes
    // straight to DataReader.
    if (!reader) Fail(stream ? "a writing buffer has no reader" : "the buffer was closed");
    return core::DataReader(Stream()).ReadBuffer();
}

void DataBuffer::Seek(std::int64_t position) {
    if (position < 0) Fail("Seek needs a position of 0 or more");
    const auto pos = static_cast<std::size_t>(position);
    if (writer) {
        if (fs) {
            fs->seekg(0, std::ios::end);
            const auto end = static_cast<std::size_t>(fs->tellg());
            if (pos >= end) return;
            fs->seekp(static_cast<std::streamoff>(pos));
            fs->seekg(static_cast<std::streamoff>(pos));
        } else {
            if (pos >= stream->Length()) return;
            stream->Seek(pos);
        }
    } else if (!stream) {
        Fail("the buffer was closed");
    }
    // For a reading buffer this is the only seek. A position at or past the end is ignored: with
    // 10 bytes, 9 is taken and 10 is not.
    if (stream && pos < stream->Length()) stream->Seek(pos);
}

std::shared_ptr<script::ByteArray> DataBuffer::ToBytes() {
    if (fs) fs->flush();
    auto bytes = Stream().Bytes();
    // The bytes are copied into a vector of their own, so the script's array does not depend on
    // this buffer staying open or unchanged.
    return std::make_shared<script::ByteArray>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void DataBuffer::Flush() {
    if (!writer) Fail(stream ? "a reading buffer has no writer" : "the buffer was closed");
    // Only a file has anything to push out; for a memory writer the call just checks that the
    // buffer is open for writing.
    if (fs) fs->flush();
}

void DataBuffer::Clear() {
    Stream().SetLength(0);
}

void DataBuffer::Close() {
    if (fs) fs->close();
    fs.reset();
    stream.reset();
    // With both flags cleared and both backings gone, later writes report a closed buffer. Closing
    // again finds nothing to close and is harmless.
    writer = reader = false;
}

}  // namespace rf
