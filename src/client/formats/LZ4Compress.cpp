#include "client/formats/LZ4Compress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/formats/ChunkStreamReader.h"
#include "core/formats/ChunkStreamWriter.h"
#include "core/formats/FormatError.h"
#include "engine/AtomicFile.h"

namespace rf {
namespace {

// A file opened for reading, closed however the operation ends.
class InputFile {
  public:
    explicit InputFile(const std::string& path)
        : path_(path), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
    }
    ~InputFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::size_t Read(std::uint8_t* dst, std::size_t max) {
        for (;;) {
            ssize_t n = ::read(fd_, dst, max);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR)
                throw std::system_error(errno, std::generic_category(), "cannot read " + path_);
        }
    }

  private:
    std::string path_;
    int fd_;
};

// Pieces of the in-memory decompression: whole 1 MiB blocks.
constexpr std::size_t IN_MEMORY_PIECE = 8u << 20;

// One read of up to BUFFER_SIZE decoded bytes, written to the file from where the reader holds them
// (the decoded chunk, or the input for a stored one): the same pieces as a read through the copy
// buffer, without the copy. Gives the number of bytes written; 0 at the end of the stream.
std::size_t WritePiece(core::ChunkStreamReader& reader, engine::AtomicFileWriter& file) {
    std::size_t done = 0;
    while (done < static_cast<std::size_t>(CompressBase::BUFFER_SIZE)) {
        auto view = reader.ReadView(static_cast<std::size_t>(CompressBase::BUFFER_SIZE) - done);
        if (view.empty()) break;
        file.Write(view);
        done += view.size();
    }
    return done;
}

core::ChunkStreamWriter::Sink SinkTo(engine::AtomicFileWriter& file) {
    return [&file](const std::uint8_t* d, std::size_t n) { file.Write(d, n); };
}

}  // namespace

bool LZ4Compress::Compress(const std::string& openFilePath, const std::string& saveFilePath) {
    try {
        InputFile input(openFilePath);
        engine::AtomicFileWriter file(saveFilePath);
        core::ChunkStreamWriter writer(SinkTo(file));
        while (std::size_t n = input.Read(Buffer(), BUFFER_SIZE)) writer.Write(Buffer(), n);
        writer.Flush();
        file.Commit();
        return true;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return false;
    }
}

bool LZ4Compress::Compress(std::span<const std::uint8_t> data, const std::string& saveFilePath) {
    try {
        engine::AtomicFileWriter file(saveFilePath);
        core::ChunkStreamWriter writer(SinkTo(file));
        // The bytes are already in memory: the writer cuts its blocks from them directly.
        writer.Write(data);
        writer.Flush();
        file.Commit();
        return true;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return false;
    }
}

std::vector<std::uint8_t> LZ4Compress::Decompress(std::span<const std::uint8_t> data) {
    // The chunk headers say how large the result is: it is reserved once and every chunk that fits
    // the next piece is decoded straight into place. A stream whose framing is wrong is read without
    // the plan, so it fails at the same chunk and with the same text as a plain read.
    std::uint64_t claimed = 0;
    try {
        claimed = core::ChunkStreamReader::ClaimedSize(data);
    } catch (const core::FormatError&) {
        claimed = 0;
    }
    core::ChunkStreamReader reader(data);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(claimed));
    // Pieces of whole blocks, so the blocks of a writer like ours land in place; only the piece being
    // decoded is zero-filled first, and only once.
    while (out.size() < claimed) {
        std::size_t old = out.size();
        std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(claimed - old, IN_MEMORY_PIECE));
        out.resize(old + piece);
        std::size_t n = reader.Read(out.data() + old, piece);
        out.resize(old + n);
        if (n == 0) break;
    }
    // Whatever the plan did not cover (nothing, for a stream whose headers were right) is read in
    // steps of the copy buffer's size, growing the result as it comes.
    for (;;) {
        std::size_t old = out.size();
        std::uint8_t probe = 0;
        std::size_t n = reader.Read(&probe, 1);
        if (n == 0) break;
        out.push_back(probe);
        out.resize(old + 1 + BUFFER_SIZE);
        n = reader.Read(out.data() + old + 1, BUFFER_SIZE);
        out.resize(old + 1 + n);
    }
    if (out.capacity() > out.size() + out.size() / 8) out.shrink_to_fit();
    return out;
}

bool LZ4Compress::DecompressCheck(std::span<const std::uint8_t> data, const std::string& saveFilePath) {
    try {
        core::ChunkStreamReader reader(data);
        engine::AtomicFileWriter file(saveFilePath);
        while (WritePiece(reader, file) > 0) {
        }
        file.Commit();
        return true;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return false;
    }
}

// Each step writes one piece of at most BUFFER_SIZE decoded bytes, taken from where the reader holds
// it; nothing is held across a step but the reader's own chunk.
engine::Enumerator LZ4Compress::Decompress(std::vector<std::uint8_t> data, std::string saveFilePath) {
    core::ChunkStreamReader reader{std::span<const std::uint8_t>(data)};
    engine::AtomicFileWriter file(saveFilePath);
    while (WritePiece(reader, file) > 0) co_yield nullptr;
    file.Commit();
}

engine::Enumerator LZ4Compress::DecompressInPlace(std::span<const std::uint8_t> data,
                                                  std::string saveFilePath) {
    core::ChunkStreamReader reader(data);
    engine::AtomicFileWriter file(saveFilePath);
    while (WritePiece(reader, file) > 0) co_yield nullptr;
    file.Commit();
}

engine::Enumerator LZ4Compress::Decompress(std::string openFilePath, std::string saveFilePath) {
    InputFile input(openFilePath);
    core::ChunkStreamReader reader(
        [&input](std::uint8_t* dst, std::size_t max) { return input.Read(dst, max); });
    engine::AtomicFileWriter file(saveFilePath);
    while (WritePiece(reader, file) > 0) co_yield nullptr;
    file.Commit();
}

}  // namespace rf
