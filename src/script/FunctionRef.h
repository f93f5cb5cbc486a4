#pragma once
// A Lua function held by the host. Calls go through a protected call with a traceback: an error is
// logged at error level and the caller goes on. Copies share one registry slot. Once the state is
// closed the reference is empty and calling it does nothing.
#include <memory>
#include <optional>

#include "script/Invoker.h"
#include "script/RegistryRef.h"
#include "script/Stack.h"

namespace rf::script {

class FunctionRef {
  public:
    FunctionRef() = default;
    // A reference to the function at idx; empty for nil. Throws ArgError for other values.
    static FunctionRef FromStack(lua_State* L, int idx);

    // True while it refers to a function of an open state.
    bool IsValid() const { return holder_ && holder_->IsOpen(); }
    explicit operator bool() const { return IsValid(); }
    void Reset() { holder_.reset(); }

    // Call(args...) gives the status; Call<R>(args...) the first result as R (std::tuple<...> for
    // several), or nothing when the call did not happen, failed or returned something else.
    template <typename R = void, typename... A>
    CallResult<R> Call(A&&... args) const {
        if (!IsValid()) return Invoker::Missing<R>();
        lua_State* L = holder_->Core().Main();
        int handler = holder_->Core().PushTraceback(L);
        holder_->Push(L);
        return Invoker::Run<R>(L, handler, std::forward<A>(args)...);
    }
    // Every result of the call; nothing when it did not happen or failed.
    template <typename... A>
    std::optional<ValueList> CallResults(A&&... args) const {
        if (!IsValid()) return std::nullopt;
        lua_State* L = holder_->Core().Main();
        int handler = holder_->Core().PushTraceback(L);
        holder_->Push(L);
        return Invoker::RunResults(L, handler, std::forward<A>(args)...);
    }

    // Pushes the function, or nil when empty.
    void Push(lua_State* L) const;
    // Same Lua function (both empty counts as the same).
    bool operator==(const FunctionRef& other) const;

  private:
    std::shared_ptr<RegistryRef> holder_;
};

template <>
struct Stack<FunctionRef> {
    static constexpr bool NILABLE = true;
    static int Score(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        return t == LUA_TFUNCTION ? 3 : (t == LUA_TNIL || t == LUA_TNONE) ? 1 : -1;
    }
    static FunctionRef Get(lua_State* L, int idx) { return FunctionRef::FromStack(L, idx); }
    static int Push(lua_State* L, const FunctionRef& v) {
        v.Push(L);
        return 1;
    }
};

}  // namespace rf::script
