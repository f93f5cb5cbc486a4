/*
 * Owns the Lua state and the records tied to it: the registry slots, the script lookup behind
 * require, and the bound classes. Open builds the state and stores the core's own address in the
 * registry, which lets From get back to the core from a lua_State. Scripts pass from FindScript
 * through LoadScript to LoadSource, which leaves either a chunk or a message on the stack.
 * Protected calls use the Traceback handler, and LogError takes the resulting message off the
 * stack. Close clears main_ first and the class records last.
 */
#include "script/StateCore.h"

#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "script/ClassInfo.h"
#include "script/NativeLibraries.h"
#include "script/ObjectBox.h"

namespace rf::script {
namespace {

// Only the address matters: it is a registry key that no other code in the process can hit by
// accident. The value is not read.
const char CORE_KEY = 0;

bool EndsWith(std::string_view text, std::string_view tail) {
    // The size test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the tail. The comparison is case-sensitive, so "Main.LUA" does not count as
    // ending in ".lua".
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

StateCore::~StateCore() {
    Close();
}

void StateCore::Open() {
    // A second call on an open state changes nothing.
    if (main_) return;
    lua_State* L = luaL_newstate();
    if (!L) throw std::bad_alloc();
    lua_atpanic(L, &StateCore::Panic);
    luaL_openlibs(L);

    // Coroutines share the registry with their main thread, so From works with either. The stored
    // pointer is raw and relies on the core staying at one address, which the deleted copy
    // operations help to keep.
    lua_pushlightuserdata(L, const_cast<char*>(&CORE_KEY));
    lua_pushlightuserdata(L, this);
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushcfunction(L, &StateCore::Traceback);
    tracebackRef_ = luaL_ref(L, LUA_REGISTRYINDEX);

    // Weak values: the cache never keeps a userdata alive, it only lets a live one be found again.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    objectCacheRef_ = luaL_ref(L, LUA_REGISTRYINDEX);

    // Saved before any script can run, so later changes to the global do not reach the host.
    lua_getglobal(L, "tostring");
    toStringRef_ = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushcfunction(L, &StateCore::IsNull);
    lua_setglobal(L, "IsNull");

    // InstallRequireLoader reads main_, so it has to be set before that call.
    main_ = L;
    InstallRequireLoader();
    NativeLibraries::Open(L);
}

void StateCore::Close() {
    lua_State* L = main_;
    if (!L) return;
    // Handles see the state as closed before any finalizer runs, so nothing calls into a closing state.
    main_ = nullptr;
    lua_close(L);
    // The class records outlast lua_close, which runs the remaining finalizers. The type map and
    // fallback_ hold plain pointers into classes_, so they have to be emptied together with it.
    // Search paths and the reader are kept.
    classesByType_.clear();
    classes_.clear();
    fallback_ = nullptr;
    names_.Clear();
}

// A state without the key yields nil from the raw lookup, which lua_touserdata turns into null.
StateCore* StateCore::From(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&CORE_KEY));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* core = static_cast<StateCore*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return core;
}

bool StateCore::ProtectedCall(lua_State* L, int nargs, int nresults) const {
    // With four values on the stack and nargs 2, the function is at 2. The handler goes in at 2
    // and pushes the function to 3, so results start at 3 and slide down to 2 once the handler is
    // removed.
    int base = lua_gettop(L) - nargs;  // the function
    lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef_);
    lua_insert(L, base);
    int rc = lua_pcall(L, nargs, nresults, base);
    if (rc != 0) {
        LogError(L);
        lua_remove(L, base);
        return false;
    }
    lua_remove(L, base);
    return true;
}

// Pops the error value, so callers must not pop it again. The text is copied into line before
// that, because Lua may free a string that is no longer on the stack.
void StateCore::LogError(lua_State* L, std::string_view prefix) {
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    std::string line(prefix);
    if (text) {
        line.append(text, len);
    } else {
        line += "(error object is a ";
        line += luaL_typename(L, -1);
        line += " value)";
    }
    lua_pop(L, 1);
    engine::Log::Error(line);
}

// Runs at the point of the error, before the stack unwinds; after lua_pcall has returned, the
// failing calls could no longer be listed. An error value that is neither text nor has a usable
// __tostring is described by its type, for example "(error object is a nil value)".
int StateCore::Traceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    if (!msg) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            msg = lua_tostring(L, -1);
        } else {
            msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
        }
    }
    // Level 1 leaves this handler itself out of the listing.
    luaL_traceback(L, L, msg, 1);
    return 1;
}

int StateCore::Panic(lua_State* L) {
    // An error outside any protected call: the process cannot go on, but the log should say why.
    const char* msg = lua_tostring(L, -1);
    engine::Log::Error(std::string("unprotected Lua error: ") + (msg ? msg : "(no message)"));
    // Lua ends the process once a panic function returns, so the log has to be flushed here.
    engine::Log::Flush();
    return 0;
}

// True for nil, for a missing argument and for a box whose object is no longer alive. Other
// values, such as numbers or plain tables, give false.
int StateCore::IsNull(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    ObjectBox* box = ObjectBox::Test(L, 1);
    lua_pushboolean(L, box && !box->IsAlive());
    return 1;
}

// Returns the first regular file in folder order. Slashes in the name lead into subfolders, but
// dots are kept: "ui/Main" looks for ui/Main.lua, while "ui.Main" looks for ui.Main.lua. Only
// RequireLoader turns dots into slashes.
std::filesystem::path StateCore::FindIn(const std::vector<std::filesystem::path>& folders,
                                        std::string_view name) {
    if (name.empty()) return {};
    std::string file(name);
    if (!EndsWith(file, ".lua")) file += ".lua";
    for (const auto& folder : folders) {
        std::filesystem::path candidate = folder / file;
        // With an error code, a folder that cannot be examined counts as having no match instead
        // of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

std::filesystem::path StateCore::FindScript(std::string_view name) const {
    return FindIn(searchPaths_, name);
}

bool StateCore::LoadScript(lua_State* L, const std::filesystem::path& file, std::string_view name) {
    std::string bytes;
    try {
        bytes = engine::ReadFileBytes(file);
    } catch (const std::exception& e) {
        lua_pushfstring(L, "cannot read script '%s': %s", std::string(name).c_str(), e.what());
        return false;
    }
    return LoadSource(L, bytes, name);
}

bool StateCore::LoadSource(lua_State* L, std::string_view code, std::string_view name) {
    // Scripts saved by Windows editors start with a byte-order mark, and Unix ones may carry a #! line.
    if (code.substr(0, 3) == "\xEF\xBB\xBF") code.remove_prefix(3);
    if (!code.empty() && code[0] == '#') {
        auto eol = code.find('\n');
        code = eol == std::string_view::npos ? std::string_view() : code.substr(eol);
    }
    // The '@' tells Lua that the name is a file name, so messages read like "ui/Main.lua:3:".
    std::string chunkName = "@" + std::string(name);
    if (!EndsWith(chunkName, ".lua")) chunkName += ".lua";
    return luaL_loadbuffer(L, code.data(), code.size(), chunkName.c_str()) == 0;
}

void StateCore::InstallRequireLoader() {
    lua_State* L = main_;
    lua_getglobal(L, "package");
    // Only preloaded modules and the search paths: no stray system Lua files, and no C modules that
    // might drag a second Lua runtime into the process.
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "path");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    lua_getfield(L, -1, "loaders");
    lua_rawgeti(L, -1, 1);  // the preload searcher
    // A fresh table takes the place of the old list, carrying over the first searcher and adding
    // RequireLoader second; the other standard searchers are thereby dropped.
    lua_newtable(L);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, &StateCore::RequireLoader, 1);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -3, "loaders");
    lua_pop(L, 2);
}

// Follows the searcher protocol of require: a returned function is the module's loader, a returned
// string is added to the "not found" message. Errors are raised after the try block, because a Lua
// error may jump past the destructors of the strings inside it.
int StateCore::RequireLoader(lua_State* L) {
    auto* core = static_cast<StateCore*>(lua_touserdata(L, lua_upvalueindex(1)));
    size_t len = 0;
    const char* raw = luaL_checklstring(L, 1, &len);
    bool found = false;
    bool loaded = false;
    bool failed = false;
    try {
        std::string name(raw, len);
        // The ending has to go before the dots are replaced: "ui.Main.lua" becomes "ui.Main" and
        // then "ui/Main", not "ui/Main/lua".
        if (EndsWith(name, ".lua")) name.resize(name.size() - 4);
        for (char& c : name) {
            if (c == '.') c = '/';
        }
        if (FileReader* reader = core->Reader()) {
            std::optional<std::string> code = reader->ReadFile(name, core->SearchPaths());
            found = code.has_value();
            if (found) {
                loaded = LoadSource(L, *code, name);
            } else {
                lua_pushstring(L, reader->FindFileError(name, core->SearchPaths()).c_str());
                return 1;
            }
        } else {
            std::filesystem::path file = core->FindScript(name);
            found = !file.empty();
            if (found) {
                loaded = LoadScript(L, file, name);
            }
        }
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        failed = true;
    }
    if (failed) return lua_error(L);
    if (!found) {
        lua_pushfstring(L, "\n\tno script '%s' in the search paths", raw);
        return 1;
    }
    if (!loaded) {
        // A script that exists but does not compile raises an error, so require stops with the
        // real cause instead of reporting the module as missing.
        return luaL_error(L, "error loading module '%s':\n\t%s", raw, lua_tostring(L, -1));
    }
    return 1;
}

ClassInfo* StateCore::FindClass(std::string_view name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

ClassInfo* StateCore::FindClass(const std::type_info& type) const {
    auto it = classesByType_.find(std::type_index(type));
    return it == classesByType_.end() ? nullptr : it->second;
}

ClassInfo* StateCore::FindClassByTable(lua_State* L, int idx) const {
    if (lua_type(L, idx) != LUA_TTABLE) return nullptr;
    // The loop pushes a value before comparing, which would shift a relative index. With three
    // values on the stack, -1 becomes 3; pseudo-indices stay as they are.
    idx = idx < 0 && idx > LUA_REGISTRYINDEX ? lua_gettop(L) + idx + 1 : idx;
    for (const auto& [name, info] : classes_) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, info->TableRef());
        bool same = lua_rawequal(L, -1, idx) != 0;
        lua_pop(L, 1);
        if (same) return info.get();
    }
    return nullptr;
}

ClassInfo& StateCore::CreateClass(std::string_view name) {
    // Asking again for a known name returns the same record, so separate registrations can add to
    // one class.
    if (ClassInfo* existing = FindClass(name)) return *existing;
    auto info = std::make_unique<ClassInfo>(main_, this, std::string(name));
    ClassInfo& ref = *info;
    classes_.emplace(std::string(name), std::move(info));
    return ref;
}

std::vector<std::string> StateCore::UnboundBases() const {
    std::vector<std::string> out;
    for (const auto& [name, info] : classes_) {
        if (info->HasUnboundBase()) out.push_back(info->Name());
    }
    return out;
}

void StateCore::BindType(ClassInfo& info, const std::type_info& type) {
    // Binding a type again replaces its earlier class. The map does not own the record, which has
    // to live in classes_.
    classesByType_[std::type_index(type)] = &info;
}

ClassInfo& StateCore::FallbackClass() {
    if (!fallback_) {
        auto info = std::make_unique<ClassInfo>(main_, this, "Object", false);
        fallback_ = info.get();
        // The \x01 prefix keeps this record apart from a class that is itself registered as
        // "Object", so FindClass("Object") does not return the fallback.
        classes_.emplace(std::string("\x01Object"), std::move(info));
    }
    return *fallback_;
}

}  // namespace rf::script
