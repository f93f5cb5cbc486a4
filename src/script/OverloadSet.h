#pragma once
// Several host functions bound under one script name. A call picks the candidate whose parameters fit
// the arguments best: argument count first, then Lua types, then whole numbers towards integer
// parameters. Each candidate brings a scorer and the thunk that runs it, both generated per function.
#include <string>
#include <string_view>
#include <vector>

#include "script/Lua.h"

namespace rf::script {

class OverloadSet {
  public:
    // Negative when the candidate cannot take the arguments; higher is a better fit.
    using Scorer = int (*)(lua_State* L, int first, int nargs);

    struct Candidate {
        Scorer score;
        lua_CFunction call;
    };

    OverloadSet(std::string name, bool method, std::string_view className = {})
        : name_(std::move(name)), method_(method) {
        if (!className.empty()) callName_.append(className).append(method ? ":" : ".");
        callName_ += name_;
    }

    const std::string& Name() const { return name_; }
    // The name as scripts call it ("Util.Int", "Transform:SetParent"), used in error messages.
    const std::string& CallName() const { return callName_; }
    std::size_t Size() const { return candidates_.size(); }
    const Candidate& At(std::size_t i) const { return candidates_[i]; }
    void Add(Candidate candidate) { candidates_.push_back(candidate); }

    // Pushes the function scripts call: the thunk itself for a single candidate, else a dispatcher.
    // Either carries the set as upvalue 1 and its call name as upvalue 2, which the thunks' argument
    // errors read.
    void PushFunction(lua_State* L);
    // The call name of the running host function, or null when it was not published by a set.
    static const char* RunningCallName(lua_State* L);

  private:
    static int Dispatch(lua_State* L);

    std::string name_;
    std::string callName_;
    bool method_;  // arguments start after self
    std::vector<Candidate> candidates_;
};

}  // namespace rf::script
