#pragma once
// An owned list of Lua values: the results of a script call, or arguments kept for later. Values stay
// in the state's registry until the last copy of the list goes away.
#include <cstddef>
#include <memory>
#include <optional>

#include "script/RegistryRef.h"
#include "script/Stack.h"

namespace rf::script {

class ValueList {
  public:
    ValueList() = default;
    // Copies count values starting at stack index first.
    static ValueList FromStack(lua_State* L, int first, int count);

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // Lua type of the i-th value (0-based); LUA_TNONE past the end or after the state closed.
    int Type(std::size_t i) const;
    // The i-th value (0-based) as T, or nothing when it does not convert.
    template <typename T>
    std::optional<T> Get(std::size_t i) const {
        if (!PushAt(i)) return std::nullopt;
        lua_State* L = holder_->Core().Main();
        std::optional<T> out;
        try {
            if (Stack<T>::Score(L, -1) >= 0) out = Stack<T>::Get(L, -1);
        } catch (const std::exception&) {
        }
        lua_pop(L, 1);
        return out;
    }
    // Pushes every value onto L; returns how many.
    int Push(lua_State* L) const;

  private:
    bool PushAt(std::size_t i) const;

    std::shared_ptr<RegistryRef> holder_;  // a table holding the values at 1..size
    std::size_t size_ = 0;
};

template <>
struct Stack<ValueList> {
    static int Push(lua_State* L, const ValueList& v) { return v.Push(L); }
};

}  // namespace rf::script
