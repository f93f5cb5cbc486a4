#pragma once
// Text encodings the scripts reach by code page: UTF-8 (65001), UTF-16LE (1200), UTF-16BE (1201),
// Big5 (950, the Traditional Chinese code page of the game's older data) and a few more through iconv.
// Lua strings are UTF-8 byte strings, so every conversion here is between UTF-8 and some other form.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rf::core {

class EncodingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Encoding {
  public:
    // The encoding of a Windows-style code page number; throws EncodingError for an unknown one.
    static std::shared_ptr<const Encoding> FromCodePage(int codePage);
    static std::shared_ptr<const Encoding> UTF8();

    int CodePage() const { return codePage_; }
    const std::string& Name() const { return name_; }

    // UTF-8 text to this encoding's bytes. Characters the encoding cannot hold become '?'.
    std::string Encode(std::string_view utf8) const;
    // This encoding's bytes to UTF-8 text. Malformed sequences become U+FFFD.
    std::string Decode(std::string_view bytes) const;

    Encoding(int codePage, std::string name) : codePage_(codePage), name_(std::move(name)) {}

  private:
    int codePage_;
    std::string name_;
};

// UTF-8 <-> UTF-16LE without iconv: the hot paths (Base64 of text, UTF-16 lengths) use these.
std::string Utf8ToUtf16le(std::string_view utf8);
std::string Utf16leToUtf8(std::string_view utf16le);
// Length of the text in UTF-16 code units (a character outside the BMP counts 2).
std::size_t Utf16Length(std::string_view utf8);

std::string Base64Encode(std::string_view bytes);
// Throws EncodingError for text that is not valid Base64.
std::string Base64Decode(std::string_view text);

// White space as the scripts' trim knows it: ASCII blanks and the Unicode spaces.
std::string_view TrimWhiteSpace(std::string_view text);

}  // namespace rf::core
