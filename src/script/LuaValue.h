#pragma once
// One argument of a host function taken as whatever value the script passed, for the few host
// functions that accept any value and decide by its type (conversions, logging). A view of a stack
// slot, valid for the call it was given to.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/Stack.h"

namespace rf::script {

class LuaValue {
  public:
    LuaValue(lua_State* L, int index) : L_(L), index_(index) {}

    lua_State* Thread() const { return L_; }
    int Index() const { return index_; }
    int Type() const { return lua_type(L_, index_); }
    // Nil or nothing passed at all.
    bool IsNil() const { return lua_isnoneornil(L_, index_); }
    double Number() const { return lua_tonumber(L_, index_); }
    bool Boolean() const { return lua_toboolean(L_, index_) != 0; }
    // The string's bytes; only for a value whose Type() is a string.
    std::string_view String() const;
    // An int64 cdata, a number or a decimal string as an integer.
    std::optional<std::int64_t> Integer(bool* isUnsigned = nullptr) const;
    // The text Lua's tostring gives; nothing passed reads as the empty text. Raises ScriptError when
    // the value's __tostring fails.
    std::string Text() const;

  private:
    lua_State* L_;
    int index_;
};

template <>
struct Stack<LuaValue> {
    static constexpr bool NILABLE = true;
    static int Score(lua_State*, int) { return 1; }
    static LuaValue Get(lua_State* L, int idx) { return LuaValue(L, idx); }
};

}  // namespace rf::script
