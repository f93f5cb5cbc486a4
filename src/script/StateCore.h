#pragma once
// What a Lua state shares with everything that outlives a call into it: function references, loopers,
// the bound classes. It stays allocated while any of them holds it, and reads as closed once the state
// is gone, so a late call through a stale handle is a no-op instead of a use of freed memory.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "script/FileReader.h"
#include "script/GlobalNames.h"
#include "script/Lua.h"

namespace rf::script {

class ClassInfo;

class StateCore : public std::enable_shared_from_this<StateCore> {
  public:
    StateCore() = default;
    StateCore(const StateCore&) = delete;
    StateCore& operator=(const StateCore&) = delete;
    ~StateCore();

    // The main thread of the state; null once closed.
    lua_State* Main() const { return main_; }
    bool IsOpen() const { return main_ != nullptr; }

    // Creates the Lua state with the standard libraries and the binding layer's own support.
    void Open();
    // Marks the state closed for every handle first, then closes it (finalizers run with calls disabled).
    void Close();

    // The core of the state that L (main thread or coroutine) belongs to; null for a foreign state.
    static StateCore* From(lua_State* L);

    // Registry slot of the traceback handler every protected call uses.
    int TracebackRef() const { return tracebackRef_; }
    // Pushes the traceback handler and returns its absolute stack index.
    int PushTraceback(lua_State* L) const {
        lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackRef_);
        return lua_gettop(L);
    }
    // Runs the function below nargs arguments on top of L through the traceback handler. On failure
    // logs the message with its traceback at error level and leaves nothing; on success leaves the
    // results where the function was. Returns false on failure.
    bool ProtectedCall(lua_State* L, int nargs, int nresults) const;
    // Logs the error value on top of L (already carrying a traceback when it came from the handler).
    static void LogError(lua_State* L, std::string_view prefix = {});

    // Search paths, in lookup order.
    std::vector<std::filesystem::path>& SearchPaths() { return searchPaths_; }
    const std::vector<std::filesystem::path>& SearchPaths() const { return searchPaths_; }
    // The file a script name resolves to (".lua" appended when missing), or an empty path.
    std::filesystem::path FindScript(std::string_view name) const;
    // The same lookup over an explicit list of folders.
    static std::filesystem::path FindIn(const std::vector<std::filesystem::path>& folders,
                                        std::string_view name);
    // Loads a script file as a chunk on top of L under a readable chunk name. On failure pushes the
    // error message instead and returns false.
    static bool LoadScript(lua_State* L, const std::filesystem::path& file, std::string_view name);
    // The same for a script's bytes already read.
    static bool LoadSource(lua_State* L, std::string_view code, std::string_view name);

    // The host's reader of script sources, asked before (and instead of) the search paths; null for
    // none.
    void SetFileReader(std::shared_ptr<FileReader> reader) { reader_ = std::move(reader); }
    FileReader* Reader() const { return reader_.get(); }

    // Bound classes.
    ClassInfo* FindClass(std::string_view name) const;
    ClassInfo* FindClass(const std::type_info& type) const;
    // The class whose global table is the value at idx (scripts name a class by its table), or null.
    ClassInfo* FindClassByTable(lua_State* L, int idx) const;
    ClassInfo& CreateClass(std::string_view name);
    void BindType(ClassInfo& info, const std::type_info& type);
    // The classes whose named base no class is bound to; empty once every face is registered.
    std::vector<std::string> UnboundBases() const;
    // The class used for host objects whose type was never bound.
    ClassInfo& FallbackClass();

    // Dotted names called by the host, parsed and interned once.
    GlobalNames& Names() { return names_; }

    // Registry slot of the weak table that maps host object addresses to their userdata.
    int ObjectCacheRef() const { return objectCacheRef_; }
    // Registry slot of the original tostring, used to read int64 cdata.
    int ToStringRef() const { return toStringRef_; }

  private:
    void InstallRequireLoader();
    static int RequireLoader(lua_State* L);
    static int Traceback(lua_State* L);
    static int IsNull(lua_State* L);
    static int Panic(lua_State* L);

    lua_State* main_ = nullptr;
    int tracebackRef_ = LUA_NOREF;
    int objectCacheRef_ = LUA_NOREF;
    int toStringRef_ = LUA_NOREF;
    std::vector<std::filesystem::path> searchPaths_;
    std::shared_ptr<FileReader> reader_;
    std::map<std::string, std::unique_ptr<ClassInfo>, std::less<>> classes_;
    std::unordered_map<std::type_index, ClassInfo*> classesByType_;
    ClassInfo* fallback_ = nullptr;
    GlobalNames names_;
};

}  // namespace rf::script
