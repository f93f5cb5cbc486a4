#pragma once
// What the pb module fails with: an unknown type, a value that does not fit its field, malformed data.
// The message names the type and the field path; the module raises it as a Lua error.
#include <stdexcept>
#include <string>

namespace rf::script {

class PbError : public std::runtime_error {
  public:
    explicit PbError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rf::script
