#pragma once
// Where a loaded bundle's bytes come from: its installed file, read at offsets as assets are asked for,
// or a buffer in memory (a bundle fetched and decoded without being saved).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rf::engine {

class BundleSource {
  public:
    BundleSource() = default;
    BundleSource(const BundleSource&) = delete;
    BundleSource& operator=(const BundleSource&) = delete;
    ~BundleSource();

    // Throws std::system_error naming the file.
    static std::unique_ptr<BundleSource> OpenFile(const std::filesystem::path& path);
    static std::unique_ptr<BundleSource> FromMemory(std::vector<std::uint8_t> bytes);

    std::uint64_t Size() const { return size_; }
    // Reads exactly size bytes at offset into out; throws std::runtime_error when the source ends
    // early or the read fails (a file cut while loaded).
    void ReadAt(std::uint64_t offset, void* out, std::size_t size) const;
    void Close();

  private:
    int fd_ = -1;
    std::filesystem::path path_;
    std::vector<std::uint8_t> memory_;
    std::uint64_t size_ = 0;
    bool inMemory_ = false;
};

}  // namespace rf::engine
