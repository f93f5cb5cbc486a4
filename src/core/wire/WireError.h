#pragma once
// The one error type of the wire code: a broken frame length, a read past the end of a message body,
// a write into a fixed buffer. Its message is what the client logs when the connection ends over it.
#include <stdexcept>
#include <string>

namespace rf::core {

class WireError : public std::runtime_error {
  public:
    explicit WireError(const std::string& message) : std::runtime_error(message) {}
};

// The text of a read past the end of the data, the same for every reader.
inline constexpr const char* READ_PAST_END_TEXT = "Unable to read beyond the end of the stream.";

}  // namespace rf::core
