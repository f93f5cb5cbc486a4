/*
 * Runs script files, code strings and the bootstrap script on a Lua state held by a shared
 * StateCore. The constructor opens that state and registers the byte classes; search paths and
 * bootstrap folders have to be set before the calls that look scripts up. DoFile, DoString and
 * Start put the traceback handler on the stack, load a chunk above it, call it, and use the
 * handler's index to bring the stack back to its old height. Start also keeps the function the
 * bootstrap returned as the frame entry, which Close drops before it closes the core.
 */
#include "script/State.h"

#include <exception>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "script/BinaryReader.h"
#include "script/ByteArray.h"
#include "script/Class.h"

namespace rf::script {
namespace {

// The helpers the bootstrap script receives as its argument, so it can log without any host class.
int HostLog(lua_State* L) {
    auto level = static_cast<engine::ELogLevel>(lua_tointeger(L, lua_upvalueindex(1)));
    if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
        // This is the tostring that StateCore::Open saved, so a script that replaces the global
        // one does not change what gets logged. The result replaces the argument in slot 1, where
        // it stays reachable while the text is being written.
        lua_rawgeti(L, LUA_REGISTRYINDEX, StateCore::From(L)->ToStringRef());
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        lua_replace(L, 1);
    }
    size_t len = 0;
    const char* text = lua_tolstring(L, 1, &len);
    engine::Log::Write(level, text ? std::string_view(text, len) : std::string_view("nil"));
    return 0;
}

// The running frame's game time, unscaled time and frame; nothing outside a running engine.
int HostNow(lua_State* L) {
    if (!engine::Engine::Current()) return 0;
    lua_pushnumber(L, engine::Time::time());
    lua_pushnumber(L, engine::Time::unscaledTime());
    lua_pushnumber(L, static_cast<lua_Number>(engine::Time::frameCount()));
    return 3;
}

void PushHelpers(lua_State* L) {
    lua_createtable(L, 0, 4);
    lua_pushcfunction(L, &HostNow);
    lua_setfield(L, -2, "Now");
    const std::pair<const char*, engine::ELogLevel> logs[] = {{"LogInfo", engine::ELogLevel::Info},
                                                              {"LogWarning", engine::ELogLevel::Warning},
                                                              {"LogError", engine::ELogLevel::Error}};
    for (const auto& [name, level] : logs) {
        // The level travels as the closure's upvalue, so the one C function HostLog serves all
        // three names.
        lua_pushinteger(L, static_cast<lua_Integer>(level));
        lua_pushcclosure(L, &HostLog, 1);
        lua_setfield(L, -2, name);
    }
}

}  // namespace

// Open has to come first: the registrations below receive *this and need a live Lua state behind
// it.
State::State() : core_(std::make_shared<StateCore>()) {
    core_->Open();
    Class<ByteArray>(*this, "ByteArray")
        .Property<&ByteArray::Length>("Length")
        .Method<&ByteArray::ToString>("ToString")
        .Indexer<&ByteArray::At, &ByteArray::SetAt>()
        .Function<&ByteArray::FromString>("New");
    Class<BinaryReader>(*this, "BinaryReader")
        .Method<&BinaryReader::ReadByte>("ReadByte")
        .Method<&BinaryReader::ReadBoolean>("ReadBoolean")
        .Method<&BinaryReader::ReadInt16>("ReadInt16")
        .Method<&BinaryReader::ReadUInt16>("ReadUInt16")
        .Method<&BinaryReader::ReadInt32>("ReadInt32")
        .Method<&BinaryReader::ReadUInt32>("ReadUInt32")
        .Method<&BinaryReader::ReadInt64>("ReadInt64")
        .Method<&BinaryReader::ReadSingle>("ReadSingle")
        .Method<&BinaryReader::ReadDouble>("ReadDouble")
        .Method<&BinaryReader::ReadString>("ReadString")
        .Method<&BinaryReader::ReadBytes>("ReadBytes")
        .Property<&BinaryReader::Position>("Position")
        .Property<&BinaryReader::Length>("Length");
}

// The core is shared with handles that may outlive this object, so releasing core_ alone might
// leave the Lua state running. Closing it here ends it at a known point.
State::~State() {
    Close();
}

void State::Close() {
    // The entry refers to a function inside the state, so it is let go while that state is still
    // open.
    frameEntry_.Reset();
    core_->Close();
}

// Folders are searched in the order they were added and the first match wins. Duplicates are not
// filtered out.
void State::AddSearchPath(const std::filesystem::path& folder) {
    core_->SearchPaths().push_back(folder);
}

// The folders are only stored here; Start reads them, skips an empty one, and does not consult
// them when a file reader is set.
void State::SetBootstrapFolders(std::filesystem::path persistent, std::filesystem::path builtIn) {
    persistentFolder_ = std::move(persistent);
    builtInFolder_ = std::move(builtIn);
}

// Expects an open state, which DoFile checks beforehand. On success the nresults values stay on
// the stack for the caller; on failure the error is logged and the stack is back at its old
// height.
bool State::Run(const std::filesystem::path& file, std::string_view name, int nresults) {
    lua_State* L = core_->Main();
    int handler = core_->PushTraceback(L);
    if (!StateCore::LoadScript(L, file, name)) {
        StateCore::LogError(L);
        lua_settop(L, handler - 1);
        return false;
    }
    if (lua_pcall(L, 0, nresults, handler) != 0) {
        StateCore::LogError(L);
        lua_settop(L, handler - 1);
        return false;
    }
    // Taking the handler out from under the results moves them down by one: on a stack that was
    // empty, the handler sat at 1 and the first result moves from 2 to 1.
    lua_remove(L, handler);
    return true;
}

// Leaves exactly one value on the stack, either the compiled chunk or an error message. The found
// flag tells a script the reader does not have from one that failed to compile. A reader must be
// set.
bool State::LoadThroughReader(std::string_view name, bool& found) {
    lua_State* L = core_->Main();
    FileReader* reader = core_->Reader();
    std::optional<std::string> code = reader->ReadFile(name, SearchPaths());
    found = code.has_value();
    if (!found) {
        lua_pushstring(L, ("cannot find script '" + std::string(name) +
                           "':" + reader->FindFileError(name, SearchPaths()))
                              .c_str());
        return false;
    }
    return StateCore::LoadSource(L, *code, name);
}

bool State::DoFile(std::string_view name) {
    lua_State* L = core_->Main();
    if (!L) return false;
    if (core_->Reader()) {
        int handler = core_->PushTraceback(L);
        bool found = false;
        // A failed load and a failed call both leave one message on top, so a single branch can
        // log either. The short circuit keeps the message of a failed load from being called as a
        // function.
        if (!LoadThroughReader(name, found) || lua_pcall(L, 0, 0, handler) != 0) {
            StateCore::LogError(L);
            lua_settop(L, handler - 1);
            return false;
        }
        lua_settop(L, handler - 1);
        return true;
    }
    std::filesystem::path file = core_->FindScript(name);
    if (file.empty()) {
        std::string message = "cannot find script '" + std::string(name) + "' in the search paths";
        lua_Debug ar;
        // Level 0 exists only while some function is running in this state, that is, when a script
        // led to this call. A traceback then shows who asked for the file; otherwise there is no
        // stack worth printing.
        if (lua_getstack(L, 0, &ar)) {
            luaL_traceback(L, L, message.c_str(), 0);
            StateCore::LogError(L);
        } else {
            engine::Log::Error(message);
        }
        return false;
    }
    return Run(file, name, 0);
}

bool State::DoString(std::string_view code, std::string_view chunkName) {
    lua_State* L = core_->Main();
    if (!L) return false;
    int handler = core_->PushTraceback(L);
    // A string_view need not end in a null character, which the C call requires, hence the copy. A
    // leading '=' makes Lua show the rest of the name as it is, so the default appears in messages
    // as "script:3:".
    std::string chunk(chunkName);
    if (luaL_loadbuffer(L, code.data(), code.size(), chunk.c_str()) != 0 ||
        lua_pcall(L, 0, 0, handler) != 0) {
        StateCore::LogError(L);
        lua_settop(L, handler - 1);
        return false;
    }
    lua_settop(L, handler - 1);
    return true;
}

// Loads the bootstrap, calls it with the helper table as its one argument and asks for one result.
// That result may be the frame function itself or a table whose Tick field is one.
bool State::Start(std::string_view bootstrapName) {
    lua_State* L = core_->Main();
    if (!L) return false;
    int handler = core_->PushTraceback(L);
    if (core_->Reader()) {
        bool found = false;  // either way the message says what went wrong
        if (!LoadThroughReader(bootstrapName, found)) {
            StateCore::LogError(L);
            lua_settop(L, handler - 1);
            return false;
        }
    } else {
        // FindIn takes the first match, so a script present in both the persistent and the
        // built-in folder comes from the persistent one.
        std::vector<std::filesystem::path> folders;
        if (!persistentFolder_.empty()) folders.push_back(persistentFolder_);
        if (!builtInFolder_.empty()) folders.push_back(builtInFolder_);
        folders.insert(folders.end(), SearchPaths().begin(), SearchPaths().end());
        std::filesystem::path file = StateCore::FindIn(folders, bootstrapName);
        if (file.empty()) {
            lua_settop(L, handler - 1);
            engine::Log::Error("cannot find the bootstrap script '" + std::string(bootstrapName) + "'");
            return false;
        }
        if (!StateCore::LoadScript(L, file, bootstrapName)) {
            StateCore::LogError(L);
            lua_settop(L, handler - 1);
            return false;
        }
    }
    PushHelpers(L);
    if (lua_pcall(L, 1, 1, handler) != 0) {
        StateCore::LogError(L);
        lua_settop(L, handler - 1);
        return false;
    }
    // For a table result, Tick now lies on top of it, so the next line tests index -1 in both
    // cases. The reference is taken before lua_settop discards these values.
    if (lua_istable(L, -1)) lua_getfield(L, -1, "Tick");
    if (lua_isfunction(L, -1)) frameEntry_ = FunctionRef::FromStack(L, -1);
    lua_settop(L, handler - 1);
    if (!frameEntry_) {
        engine::Log::Error("the bootstrap script '" + std::string(bootstrapName) +
                           "' returned no frame entry");
        return false;
    }
    return true;
}

// Being static, this has no core at hand and so cannot use the names cached there, as GetFunction
// does through Names().
bool State::PushGlobal(lua_State* L, std::string_view name) {
    return GlobalNames::PushUncached(L, name);
}

FunctionRef State::GetFunction(std::string_view name) {
    lua_State* L = core_->Main();
    FunctionRef ref;
    if (!L || !core_->Names().Push(L, name)) return ref;
    // A value that is callable but not a function, such as a table with __call, gives an empty
    // reference.
    if (lua_isfunction(L, -1)) ref = FunctionRef::FromStack(L, -1);
    lua_pop(L, 1);
    return ref;
}

}  // namespace rf::script
