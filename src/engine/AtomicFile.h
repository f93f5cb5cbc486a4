#pragma once
// Whole-file writes that never leave a partial file under the real name. The bytes go to a temporary
// file in the target's folder, are flushed to disk, and the temporary is renamed over the target only
// when everything was written. A crash, a full disk or an abandoned writer leaves the old file (or no
// file) in place, never a truncated one.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace rf::engine {

class AtomicFileWriter {
  public:
    AtomicFileWriter() = default;
    // Opens a temporary beside target; throws std::system_error when that cannot be created.
    explicit AtomicFileWriter(std::filesystem::path target);
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // An uncommitted writer removes its temporary: the target is left as it was.
    ~AtomicFileWriter();

    bool IsOpen() const { return fd_ >= 0; }
    const std::filesystem::path& Target() const { return target_; }
    std::uint64_t Size() const { return written_; }

    // Appends bytes; throws std::system_error (disk full, I/O error).
    void Write(const void* data, std::size_t size);
    void Write(std::span<const std::uint8_t> bytes) { Write(bytes.data(), bytes.size()); }
    void Write(std::string_view text) { Write(text.data(), text.size()); }

    // Flushes to disk and renames the temporary over the target; throws on failure (and then the
    // target is untouched). After Commit the writer is closed.
    void Commit();
    // Drops the temporary without touching the target.
    void Abandon() noexcept;

  private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::uint64_t written_ = 0;
};

// One-call forms. They throw std::system_error on failure, leaving the target as it was.
void WriteFileAtomic(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
void WriteFileAtomic(const std::filesystem::path& target, std::string_view text);

// Appends one whole line (text plus "\n") with a single write, so a record file never holds half a
// line. Creates the file when missing. Throws std::system_error on failure.
void AppendLine(const std::filesystem::path& target, std::string_view line);

// Reads a whole file; throws std::system_error with the cause when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

}  // namespace rf::engine
