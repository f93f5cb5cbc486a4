#include "script/GlobalNames.h"

#include <cstdint>
#include <cstring>
#include <functional>

namespace rf::script {
namespace {

int LookupProtected(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

// Pushes the value at key i (pushed by pushKey(i)) of the table at tableIndex and returns its Lua
// type. Inherited or computed fields are asked for through __index, but a lookup that raises only
// means the name is missing: LUA_TNONE then, with nothing pushed.
template <typename PushKey>
int Lookup(lua_State* L, int tableIndex, const PushKey& pushKey, std::size_t i) {
    pushKey(i);
    lua_rawget(L, tableIndex);
    int t = lua_type(L, -1);
    if (t != LUA_TNIL) [[likely]] {
        return t;
    }
    if (!lua_getmetatable(L, tableIndex)) return t;  // a plain table: nil stands
    lua_pop(L, 2);
    lua_pushcfunction(L, &LookupProtected);
    lua_pushvalue(L, tableIndex);
    pushKey(i);
    if (lua_pcall(L, 2, 1, 0) == 0) return lua_type(L, -1);
    lua_pop(L, 1);
    return LUA_TNONE;
}

// Walks the parts from the globals; leaves the callable on top, or nothing. top is the stack's top
// on the way in.
template <typename PushKey>
bool Walk(lua_State* L, int top, std::size_t parts, const PushKey& pushKey) {
    int t = Lookup(L, LUA_GLOBALSINDEX, pushKey, 0);
    if (t == LUA_TNONE) return false;
    for (std::size_t i = 1; i < parts; ++i) {
        if (t != LUA_TTABLE) {
            lua_pop(L, 1);
            return false;
        }
        t = Lookup(L, top + 1, pushKey, i);
        if (t == LUA_TNONE) {
            lua_pop(L, 1);
            return false;
        }
        lua_remove(L, -2);
    }
    if (t == LUA_TFUNCTION) [[likely]] {
        return true;
    }
    if ((t == LUA_TTABLE || t == LUA_TUSERDATA) && luaL_getmetafield(L, -1, "__call")) {
        lua_pop(L, 1);
        return true;
    }
    lua_pop(L, 1);
    return false;
}

// Names are short: word compares beat a call into the library's memcmp.
bool SameBytes(const char* a, const char* b, std::size_t n) {
    for (; n >= 8; a += 8, b += 8, n -= 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return false;
    }
    for (; n > 0; --n) {
        if (*a++ != *b++) return false;
    }
    return true;
}

template <typename Fn>
std::size_t ForEachPart(std::string_view name, Fn fn) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = name.find('.', start);
        fn(count++, name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return count;
        start = dot + 1;
    }
}

}  // namespace

bool GlobalNames::PushUncached(lua_State* L, std::string_view name) {
    if (name.empty()) return false;
    std::size_t parts = ForEachPart(name, [](std::size_t, std::string_view) {});
    return Walk(L, lua_gettop(L), parts, [L, name](std::size_t i) {
        ForEachPart(name, [L, i](std::size_t k, std::string_view part) {
            if (k == i) lua_pushlstring(L, part.data(), part.size());
        });
    });
}

bool GlobalNames::Push(lua_State* L, std::string_view name) {
    return Push(L, name, lua_gettop(L));
}

bool GlobalNames::Push(lua_State* L, std::string_view name, int top) {
    if (name.empty()) return false;
    // Most names are literals called from the same place every frame: the text's address finds its
    // entry without hashing it, and the bytes are still compared, so a reused buffer cannot mislead.
    Recent& recent = recent_[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) & (RECENT - 1)];
    Entry* found = recent.entry;
    if (!(recent.data == name.data() && found && found->name.size() == name.size() &&
          SameBytes(found->name.data(), name.data(), name.size()))) [[unlikely]] {
        std::size_t hash = std::hash<std::string_view>{}(name);
        found = &entries_[hash & (SLOTS - 1)];
        if (found->parts == 0 || found->hash != hash || found->name != name) {
            if (!Fill(L, *found, name, hash)) return PushUncached(L, name);
        }
        recent = {name.data(), found};
    }
    Entry& entry = *found;
    // A copy: an __index asked during the walk may call by name and refill this slot.
    std::array<int, MAX_PARTS> keys = entry.keys;
    return Walk(L, top, entry.parts,
                [L, &keys](std::size_t i) { lua_rawgeti(L, LUA_REGISTRYINDEX, keys[i]); });
}

bool GlobalNames::Fill(lua_State* L, Entry& entry, std::string_view name, std::size_t hash) {
    std::size_t parts = ForEachPart(name, [](std::size_t, std::string_view) {});
    if (parts > MAX_PARTS) return false;
    for (std::size_t i = 0; i < entry.parts; ++i) luaL_unref(L, LUA_REGISTRYINDEX, entry.keys[i]);
    ForEachPart(name, [L, &entry](std::size_t i, std::string_view part) {
        lua_pushlstring(L, part.data(), part.size());
        entry.keys[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    });
    // The slot now names something else: forget every quick way to it.
    for (Recent& recent : recent_) {
        if (recent.entry == &entry) recent = {};
    }
    entry.name.assign(name);
    entry.hash = hash;
    entry.parts = parts;
    return true;
}

void GlobalNames::Clear() {
    for (Entry& entry : entries_) entry = Entry{};
    recent_ = {};
}

}  // namespace rf::script
