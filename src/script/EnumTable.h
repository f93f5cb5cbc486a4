#pragma once
// An enumeration as scripts see it: a table of name -> value, made from the enumeration's name table.
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "core/text/EnumNames.h"
#include "script/Stack.h"

namespace rf::script {

class EnumTable {
  public:
    template <typename E, std::size_t N>
    static void Push(lua_State* L, const core::EnumNameTable<E, N>& names) {
        lua_createtable(L, 0, static_cast<int>(N));
        for (const auto& entry : names) Set(L, entry.name, entry.value);
    }
    template <typename E>
    static void Push(lua_State* L, std::initializer_list<std::pair<const char*, E>> values) {
        lua_createtable(L, 0, static_cast<int>(values.size()));
        for (const auto& [name, value] : values) Set(L, name, value);
    }

  private:
    template <typename E>
    static void Set(lua_State* L, const char* name, E value) {
        Stack<E>::Push(L, value);
        lua_setfield(L, -2, name);
    }
};

}  // namespace rf::script
