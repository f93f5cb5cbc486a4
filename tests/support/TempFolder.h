#pragma once
// A fresh folder for one test, removed with everything in it afterwards.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Bytes.h"

namespace rf::test {

class TempFolder {
  public:
    explicit TempFolder(const std::string& tag = "rf_test") {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                (tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    // The folder with a trailing separator, as the archive reader takes it.
    std::string Prefix() const { return path_.string() + "/"; }

    // Writes a file under the folder, making its folders; returns its path.
    std::filesystem::path Write(const std::filesystem::path& relative, std::string_view text) const {
        auto path = path_ / relative;
        std::filesystem::create_directories(path.parent_path());
        WriteFile(path, text);
        return path;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(path_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::vector<std::uint8_t> Read(const std::string& path) { return ReadFile(path); }
    static void Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        WriteFile(path, bytes);
    }

  private:
    std::filesystem::path path_;
};

}  // namespace rf::test
