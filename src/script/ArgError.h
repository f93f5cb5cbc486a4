#pragma once
// A script passed an argument a host function cannot take. Carries the stack slot and what was expected
// so the message can name the function and the argument the way Lua's own errors do.
#include "script/ScriptError.h"

namespace rf::script {

class ArgError : public ScriptError {
  public:
    ArgError(int index, const char* expected)
        : ScriptError("bad argument"), index_(index), expected_(expected) {}
    int Index() const { return index_; }
    const char* Expected() const { return expected_; }

  private:
    int index_;
    const char* expected_;  // static text
};

}  // namespace rf::script
