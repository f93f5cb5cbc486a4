/*
 * Gives a test its own directory under the system's temporary path, with helpers to build paths in
 * it, list it, and read or write whole files. The constructor makes the directory and the
 * destructor removes it, so the object must outlive whatever still uses its paths.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rf::test {

class TempFolder {
  public:
    TempFolder() {
        // The process id keeps test processes running side by side apart, and the counter keeps
        // folders within one process apart.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("rf_formats_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        // The error code overload reports a failed removal without throwing, which a destructor
        // must not do.
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // The folder with a trailing separator, as the archive reader takes it.
    std::string Prefix() const { return path_.string() + "/"; }

    // Sorted because directory iteration has no fixed order. Dot files are listed too, so a
    // leftover temporary shows up; subfolders are not entered.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(path_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    // A file that cannot be opened reads as empty, so tell an empty file from a missing one by
    // other means.
    static std::vector<std::uint8_t> Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    static void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary object and closes at the end of this statement, so the bytes
        // are written out before the function returns.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

  private:
    std::filesystem::path path_;
};

}  // namespace rf::test
