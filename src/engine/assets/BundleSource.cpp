/*
 * Serves a bundle's bytes at any offset from an open file or an owned buffer. The two factories
 * record the size once, and ReadAt checks each request against it before choosing the source. The
 * descriptor belongs to the object, so a failure after opening still closes it through the
 * destructor.
 */
#include "engine/assets/BundleSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace rf::engine {

BundleSource::~BundleSource() {
    Close();
}

std::unique_ptr<BundleSource> BundleSource::OpenFile(const std::filesystem::path& path) {
    auto source = std::make_unique<BundleSource>();
    source->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (source->fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "cannot open " + path.string());
    struct stat st {};
    if (::fstat(source->fd_, &st) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot read " + path.string());
    // On Linux a directory opens read-only without error, so it has to be refused by its type.
    if (!S_ISREG(st.st_mode)) throw std::system_error(EISDIR, std::generic_category(), path.string());
    source->size_ = static_cast<std::uint64_t>(st.st_size);
    source->path_ = path;
    return source;
}

std::unique_ptr<BundleSource> BundleSource::FromMemory(std::vector<std::uint8_t> bytes) {
    auto source = std::make_unique<BundleSource>();
    source->memory_ = std::move(bytes);
    source->size_ = source->memory_.size();
    source->inMemory_ = true;
    return source;
}

void BundleSource::ReadAt(std::uint64_t offset, void* out, std::size_t size) const {
    // Subtracting avoids the overflow that offset + size could have: with 100 bytes, offset 90 and
    // size 20, 20 > 10 throws.
    if (offset > size_ || size > size_ - offset) throw std::runtime_error("read past the end of the bundle");
    if (inMemory_) {
        if (size) std::memcpy(out, memory_.data() + offset, size);
        return;
    }
    if (fd_ < 0) throw std::runtime_error("the bundle is closed");
    auto* dst = static_cast<std::uint8_t*>(out);
    std::size_t done = 0;
    while (done < size) {
        // pread takes its own offset and leaves the file position alone. It may return fewer bytes
        // than asked, so each turn continues from done.
        ssize_t n = ::pread(fd_, dst + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + path_.string());
        if (n == 0) throw std::runtime_error(path_.string() + " ended early (cut while loaded?)");
        done += static_cast<std::size_t>(n);
    }
}

void BundleSource::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    memory_.clear();
    memory_.shrink_to_fit();
}

}  // namespace rf::engine
