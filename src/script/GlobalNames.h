#pragma once
// Calls by dotted name ("Game.Update") made every frame: each name is split and its keys interned in
// the state once, so a later lookup pushes the keys from the registry instead of hashing the texts into
// the state again. What a name resolves to is still looked up on every call, so reassigned or removed
// functions are seen at once.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "script/Lua.h"

namespace rf::script {

class GlobalNames {
  public:
    // Pushes the value at a dotted global name when it can be called; leaves nothing and returns false
    // otherwise. A missing field is asked for through its table's __index, where there is one.
    bool Push(lua_State* L, std::string_view name);
    // The same with the stack's top already known.
    bool Push(lua_State* L, std::string_view name, int top);
    // The same lookup without the cache.
    static bool PushUncached(lua_State* L, std::string_view name);
    // Forgets every name (the state they were interned in has closed).
    void Clear();

  private:
    static constexpr std::size_t SLOTS = 64;     // direct-mapped by the name's hash
    static constexpr std::size_t MAX_PARTS = 4;  // deeper names take the uncached path

    struct Entry {
        std::string name;
        std::size_t hash = 0;
        std::size_t parts = 0;  // 0: empty slot
        std::array<int, MAX_PARTS> keys{};
    };

    // The entry last found for the text at an address.
    struct Recent {
        const char* data = nullptr;
        Entry* entry = nullptr;
    };
    static constexpr std::size_t RECENT = 16;

    bool Fill(lua_State* L, Entry& entry, std::string_view name, std::size_t hash);

    std::array<Entry, SLOTS> entries_;
    std::array<Recent, RECENT> recent_{};
};

}  // namespace rf::script
