#pragma once
// A failure inside a host function that should reach the calling script as a Lua error. Host code may
// throw any std::exception; this one exists so the binding layer can raise messages of its own.
#include <stdexcept>
#include <string>

namespace rf::script {

class ScriptError : public std::runtime_error {
  public:
    explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
    explicit ScriptError(const char* message) : std::runtime_error(message) {}
};

}  // namespace rf::script
