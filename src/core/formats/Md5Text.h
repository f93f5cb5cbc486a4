#pragma once
// The MD5 digest as text: 32 hexadecimal digits, two per digest byte in order. The update lists carry
// the upper-case form; the lower-case one serves the script helpers.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace rf::core {

class Md5Text {
  public:
    Md5Text();
    ~Md5Text();
    Md5Text(const Md5Text&) = delete;
    Md5Text& operator=(const Md5Text&) = delete;

    void Update(std::span<const std::uint8_t> bytes);
    void Update(std::string_view text) {
        Update(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    // The text of everything updated so far; the digest starts over afterwards.
    std::string Final(bool upper = true);

    static std::string Of(std::span<const std::uint8_t> bytes, bool upper = true);
    // Reads the file in pieces; throws std::system_error when it cannot be read.
    static std::string OfFile(const std::filesystem::path& path, bool upper = true);
    static std::string ToHex(std::span<const std::uint8_t> digest, bool upper);

  private:
    void* ctx_;  // EVP_MD_CTX, kept out of this header
};

// The everyday form: MD5 text of bytes, upper case unless asked otherwise.
std::string Md5Hex(std::span<const std::uint8_t> bytes, bool upper = true);
inline std::string Md5Hex(std::string_view text, bool upper = true) {
    return Md5Hex(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
        upper);
}

}  // namespace rf::core
