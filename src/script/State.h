#pragma once
// A Lua state and what the host does with it: search paths, running script files, calling global
// functions by dotted name, and the bootstrap script with its per-frame entry. Scripts that raise or
// are missing are logged at error level with a traceback; the call returns and the host goes on.
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/EnumTable.h"
#include "script/FunctionRef.h"
#include "script/Invoker.h"
#include "script/StateCore.h"

namespace rf::script {

class State {
  public:
    // A new state with the standard and native libraries, IsNull and ByteArray.
    State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();

    lua_State* Raw() const { return core_->Main(); }
    bool IsOpen() const { return core_->IsOpen(); }
    // Drops every function reference, looper and coroutine of the state, then closes it.
    void Close();
    // Shared with every handle into the state; reads as closed once the state is gone.
    const std::shared_ptr<StateCore>& Core() const { return core_; }

    void AddSearchPath(const std::filesystem::path& folder);
    const std::vector<std::filesystem::path>& SearchPaths() const { return core_->SearchPaths(); }
    // The file a script name resolves to through the search paths, or an empty path.
    std::filesystem::path FindScript(std::string_view name) const { return core_->FindScript(name); }

    // The host's reader of script sources (see FileReader); it replaces the search-path lookup of
    // require, DoFile and the bootstrap.
    void SetFileReader(std::shared_ptr<FileReader> reader) { core_->SetFileReader(std::move(reader)); }

    // Runs a script found through the search paths. False (and logged) when missing or when it raised.
    bool DoFile(std::string_view name);
    // Runs a piece of code; chunkName names it in error messages.
    bool DoString(std::string_view code, std::string_view chunkName = "=script");

    // The bootstrap script is looked up in the persistent folder, then the built-in one, then the search
    // paths, so an update can replace it.
    void SetBootstrapFolders(std::filesystem::path persistent, std::filesystem::path builtIn);
    // Runs the bootstrap script and keeps its per-frame entry. False (and logged) when it failed.
    bool Start(std::string_view bootstrapName);
    // The bootstrap's per-frame entry (empty before Start or after Close).
    const FunctionRef& FrameEntry() const { return frameEntry_; }

    // Calls a global function by dotted name ("Game.Update", any depth). A missing table or function
    // is not an error: nothing happens and the status is NotCalled. Call<R> reads the first result.
    template <typename R = void, typename... A>
    CallResult<R> CallGlobal(std::string_view name, A&&... args) {
        lua_State* L = core_->Main();
        if (!L) return Invoker::Missing<R>();
        int handler = core_->PushTraceback(L);
        if (!core_->Names().Push(L, name, handler)) {
            lua_settop(L, handler - 1);
            return Invoker::Missing<R>();
        }
        return Invoker::Run<R>(L, handler, std::forward<A>(args)...);
    }
    // Every result of a call by dotted name; nothing when not called or failed.
    template <typename... A>
    std::optional<ValueList> CallGlobalResults(std::string_view name, A&&... args) {
        lua_State* L = core_->Main();
        if (!L) return std::nullopt;
        int handler = core_->PushTraceback(L);
        if (!core_->Names().Push(L, name, handler)) {
            lua_settop(L, handler - 1);
            return std::nullopt;
        }
        return Invoker::RunResults(L, handler, std::forward<A>(args)...);
    }
    // A reference to a global function by dotted name; empty when missing.
    FunctionRef GetFunction(std::string_view name);

    // A top-level enumeration: a global table of name -> value.
    template <typename E, std::size_t N>
    void Enum(std::string_view name, const core::EnumNameTable<E, N>& names) {
        EnumTable::Push(core_->Main(), names);
        lua_setfield(core_->Main(), LUA_GLOBALSINDEX, std::string(name).c_str());
    }
    template <typename E>
    void Enum(std::string_view name, std::initializer_list<std::pair<const char*, E>> values) {
        EnumTable::Push(core_->Main(), values);
        lua_setfield(core_->Main(), LUA_GLOBALSINDEX, std::string(name).c_str());
    }

    // Pushes the value at a dotted global name when it can be called; leaves nothing and returns false
    // otherwise.
    static bool PushGlobal(lua_State* L, std::string_view name);

  private:
    bool Run(const std::filesystem::path& file, std::string_view name, int nresults);
    // Loads the named script through the host's reader; false with the message on top when it fails.
    bool LoadThroughReader(std::string_view name, bool& found);

    std::shared_ptr<StateCore> core_;
    std::filesystem::path persistentFolder_;
    std::filesystem::path builtInFolder_;
    FunctionRef frameEntry_;
};

}  // namespace rf::script
