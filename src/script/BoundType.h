#pragma once
// Per C++ type facts the binding layer needs at compile time: an identity that is the same in every
// Lua state, and the script-side class name for error messages.
#include <string>

namespace rf::script {

template <typename T>
class BoundType {
  public:
    static const void* Key() {
        static const char key = 0;
        return &key;
    }
    static const char* Name() { return name_.empty() ? "host object" : name_.c_str(); }
    static void SetName(const std::string& name) {
        if (name_ != name) name_ = name;
    }

  private:
    static inline std::string name_;
};

}  // namespace rf::script
