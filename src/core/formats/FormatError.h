#pragma once
// The one error type of the byte formats. Its message is the exact text the client shows and logs for
// the failure, so callers pass it on unchanged.
#include <stdexcept>
#include <string>

namespace rf::core {

class FormatError : public std::runtime_error {
  public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

// The texts the chunk-stream and archive readers fail with.
inline constexpr const char* UNEXPECTED_END_TEXT = "Unexpected end of stream";
inline constexpr const char* MULTIPLE_PASSES_TEXT = "Chunks with multiple passes are not supported.";
inline constexpr const char* CORRUPT_BLOCK_TEXT = "LZ4 block is corrupted, or invalid length has been given.";
inline constexpr const char* READ_INFOS_ERROR_TEXT = "ReadInfos Info Error";
inline constexpr const char* INFOS_SIZE_TEXT = "ZlibFilesPack infos size not match";
inline constexpr const char* DECOMPRESS_ERROR_PREFIX = "Decompress Error : ";
// Our own: a member whose name would leave the destination folder or make a folder.
inline constexpr const char* REFUSED_NAME_PREFIX = "Refused member name : ";

}  // namespace rf::core
