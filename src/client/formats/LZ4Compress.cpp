#include "client/formats/LZ4Compress.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/formats/ChunkStreamReader.h"
#include "core/formats/ChunkStreamWriter.h"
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
    core::ChunkStreamReader reader(data);
    std::vector<std::uint8_t> out;
    // Read straight into the result's tail: the same reads of BUFFER_SIZE, one copy fewer.
    for (;;) {
        std::size_t old = out.size();
        out.resize(old + BUFFER_SIZE);
        std::size_t n = reader.Read(out.data() + old, BUFFER_SIZE);
        out.resize(old + n);
        if (n == 0) break;
    }
    out.shrink_to_fit();
    return out;
}

bool LZ4Compress::DecompressCheck(std::span<const std::uint8_t> data, const std::string& saveFilePath) {
    try {
        core::ChunkStreamReader reader(data);
        engine::AtomicFileWriter file(saveFilePath);
        while (std::size_t n = reader.Read(Buffer(), BUFFER_SIZE)) file.Write(Buffer(), n);
        file.Commit();
        return true;
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return false;
    }
}

engine::Enumerator LZ4Compress::Decompress(std::vector<std::uint8_t> data, std::string saveFilePath) {
    core::ChunkStreamReader reader{std::span<const std::uint8_t>(data)};
    engine::AtomicFileWriter file(saveFilePath);
    // The copy buffer is used within one step only, so other tasks may use it between our steps.
    while (std::size_t n = reader.Read(Buffer(), BUFFER_SIZE)) {
        file.Write(Buffer(), n);
        co_yield nullptr;
    }
    file.Commit();
}

engine::Enumerator LZ4Compress::Decompress(std::string openFilePath, std::string saveFilePath) {
    InputFile input(openFilePath);
    core::ChunkStreamReader reader(
        [&input](std::uint8_t* dst, std::size_t max) { return input.Read(dst, max); });
    engine::AtomicFileWriter file(saveFilePath);
    while (std::size_t n = reader.Read(Buffer(), BUFFER_SIZE)) {
        file.Write(Buffer(), n);
        co_yield nullptr;
    }
    file.Commit();
}

}  // namespace rf
