#pragma once
// "The rest of the arguments" of a host function called from Lua, as a view over the caller's stack.
// Valid only during the call; ToList() keeps the values beyond it.
#include <optional>

#include "script/Stack.h"
#include "script/ValueList.h"

namespace rf::script {

class VarArgs {
  public:
    VarArgs(lua_State* L, int first, int count) : L_(L), first_(first), count_(count < 0 ? 0 : count) {}

    int Count() const { return count_; }
    lua_State* Thread() const { return L_; }
    // Absolute stack index of the i-th value (0-based).
    int Index(int i) const { return first_ + i; }
    int Type(int i) const { return i < count_ ? lua_type(L_, first_ + i) : LUA_TNONE; }
    template <typename T>
    std::optional<T> Get(int i) const {
        if (i < 0 || i >= count_ || Stack<T>::Score(L_, first_ + i) < 0) return std::nullopt;
        return Stack<T>::Get(L_, first_ + i);
    }
    // Copies the values onto target (the same state, any of its threads); returns how many.
    int Push(lua_State* target) const;
    ValueList ToList() const { return ValueList::FromStack(L_, first_, count_); }

  private:
    lua_State* L_;
    int first_;
    int count_;
};

template <>
struct Stack<VarArgs> {
    static int Push(lua_State* L, const VarArgs& v) { return v.Push(L); }
};

}  // namespace rf::script
