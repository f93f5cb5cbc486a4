/*
 * Replaces a file by writing a temporary beside it and renaming that over the target, so a reader
 * opening the target finds the old content or the new, not a part. An AtomicFileWriter owns its
 * temporary while fd_ is not negative; destroying it before Commit removes the temporary and
 * leaves the target alone. Appending and whole-file reading work on the named file directly.
 */
#include "engine/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <random>
#include <utility>

namespace rf::engine {
namespace {

// Takes the error number as an argument because a close or unlink on the way to the throw may
// overwrite errno.
std::system_error Failure(const std::string& what, const std::filesystem::path& path, int err) {
    return std::system_error(err, std::generic_category(), what + " " + path.string());
}

// The longest file name the file systems we run on take.
constexpr std::size_t NAME_MAX_BYTES = 255;

// The process id, the counter shared by all threads and a random number keep temporaries apart.
// For save.dat in process 1234 a name could be .save.dat.tmp1234_0_42. It stays in the target's
// directory because rename cannot cross file systems.
std::filesystem::path TempNameFor(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 rng{std::random_device{}()};
    std::string suffix = ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" +
                         std::to_string(rng() % 100000);
    // Any legal target name gets a legal temporary: the target's name is shortened to make room for
    // the dot and the suffix (cut before a UTF-8 continuation byte, so the name stays readable).
    std::string name = target.filename().string();
    // The suffix .tmp1234_0_42 has 13 bytes, which leaves 255 - 1 - 13 = 241 for the name.
    const std::size_t room = NAME_MAX_BYTES - 1 - suffix.size();
    if (name.size() > room) {
        // name[cut] is the first byte dropped. While it is a continuation byte the cut moves back,
        // so a character that would be split is dropped whole.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return target.parent_path() / ("." + name + suffix);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target) : target_(std::move(target)) {
    temp_ = TempNameFor(target_);
    // O_EXCL makes the open fail if the name exists, so another writer's temporary is not
    // overwritten.
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ < 0) throw Failure("cannot create", target_, errno);
}

// The source's descriptor becomes -1, so its destructor does not delete the temporary that now
// belongs to this writer.
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      written_(other.written_) {}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        // A temporary this writer still had open is discarded before the other one is taken over.
        Abandon();
        target_ = std::move(other.target_);
        temp_ = std::move(other.temp_);
        fd_ = std::exchange(other.fd_, -1);
        written_ = other.written_;
    }
    return *this;
}

AtomicFileWriter::~AtomicFileWriter() {
    Abandon();
}

void AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (fd_ < 0) throw Failure("write to closed file", target_, EBADF);
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. After
        // an error the writer stays open, and its destructor removes the temporary.
        ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Failure("cannot write", target_, errno);
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<std::uint64_t>(n);
    }
}

void AtomicFileWriter::Commit() {
    if (fd_ < 0) throw Failure("commit of closed file", target_, EBADF);
    // The data is flushed before the rename, so that a crash cannot leave the target's name on
    // content that never reached the disk.
    if (::fsync(fd_) != 0) {
        int err = errno;
        Abandon();
        throw Failure("cannot flush", target_, err);
    }
    // Given up before close so that nothing closes this number a second time. From here Abandon
    // does nothing, which is why the failure paths below unlink the temporary themselves.
    int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp_.c_str());
        throw Failure("cannot close", target_, err);
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        int err = errno;
        ::unlink(temp_.c_str());
        throw Failure("cannot rename over", target_, err);
    }
}

void AtomicFileWriter::Abandon() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(temp_.c_str());
    }
}

// If Write or Commit throws, the writer's destructor clears up and the previous target remains.
void WriteFileAtomic(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    AtomicFileWriter w(target);
    w.Write(bytes);
    w.Commit();
}

void WriteFileAtomic(const std::filesystem::path& target, std::string_view text) {
    AtomicFileWriter w(target);
    w.Write(text);
    w.Commit();
}

void AppendLine(const std::filesystem::path& target, std::string_view line) {
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) throw Failure("cannot open", target, errno);
    // Line and newline go out in a single O_APPEND write, so they land together at the end of the
    // file even when others append to it.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole.push_back('\n');
    ssize_t n;
    do {
        n = ::write(fd, whole.data(), whole.size());
    } while (n < 0 && errno == EINTR);
    int err = errno;
    ::close(fd);
    if (n < 0) throw Failure("cannot append to", target, err);
    if (static_cast<std::size_t>(n) != whole.size()) {
        // A short append (disk full) would leave half a line: cut it back off.
        std::error_code ec;
        auto size = std::filesystem::file_size(target, ec);
        // If 25 of 40 bytes went onto a 100-byte file, the size is now 125 and is cut back to 100.
        // A failed cut is ignored, and the append is reported as failed either way.
        if (!ec) std::filesystem::resize_file(target, size - static_cast<std::uint64_t>(n), ec);
        throw Failure("cannot append to", target, ENOSPC);
    }
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Failure("cannot open", path, errno);
    std::string out;
    char buf[1 << 16];
    for (;;) {
        // Reads until read returns 0 instead of asking for the size first, so short reads and
        // files of unknown size work too.
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            throw Failure("cannot read", path, err);
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace rf::engine
