#pragma once
// The protected call shared by function references and calls by dotted name: arguments pushed through
// Stack<T>, one pcall through the state's traceback handler, errors logged with their traceback and
// swallowed, results read back when asked for. Nothing here allocates on the host side.
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/Log.h"
#include "script/Stack.h"
#include "script/StateCore.h"
#include "script/ValueList.h"

namespace rf::script {

enum class ECallStatus : std::uint8_t {
    Done,       // the function ran to its end
    NotCalled,  // nothing to call: missing function, empty reference or closed state
    Failed,     // the function raised; the error was logged
};

// What a call returns: the status for Call<void>, else the converted first result(s) or nothing.
template <typename R>
using CallResult = std::conditional_t<std::is_void_v<R>, ECallStatus, std::optional<R>>;

template <typename R>
struct ResultReader {
    static constexpr int COUNT = 1;
    static std::optional<R> Read(lua_State* L, int first) {
        if (Stack<R>::Score(L, first) < 0) return std::nullopt;
        return Stack<R>::Get(L, first);
    }
};

template <typename... T>
struct ResultReader<std::tuple<T...>> {
    static constexpr int COUNT = sizeof...(T);
    static std::optional<std::tuple<T...>> Read(lua_State* L, int first) {
        return ReadAll(L, first, std::index_sequence_for<T...>{});
    }

  private:
    template <std::size_t... I>
    static std::optional<std::tuple<T...>> ReadAll(lua_State* L, int first, std::index_sequence<I...>) {
        if (((Stack<T>::Score(L, first + static_cast<int>(I)) < 0) || ...)) return std::nullopt;
        return std::tuple<T...>(Stack<T>::Get(L, first + static_cast<int>(I))...);
    }
};

class Invoker {
  public:
    template <typename R>
    static CallResult<R> Missing() {
        if constexpr (std::is_void_v<R>) {
            return ECallStatus::NotCalled;
        } else {
            return std::nullopt;
        }
    }

    // L holds [.. handler function] with the handler at `handler`. Leaves the stack as below handler.
    template <typename R, typename... A>
    static CallResult<R> Run(lua_State* L, int handler, A&&... args) {
        int nargs = 0;
        if (!PushArgs(L, handler, nargs, std::forward<A>(args)...)) return Failure<R>();
        if constexpr (std::is_void_v<R>) {
            bool ok = Call(L, handler, nargs, 0);
            lua_settop(L, handler - 1);
            return ok ? ECallStatus::Done : ECallStatus::Failed;
        } else {
            constexpr int count = ResultReader<R>::COUNT;
            if (!Call(L, handler, nargs, count)) {
                lua_settop(L, handler - 1);
                return std::nullopt;
            }
            std::optional<R> out;
            try {
                out = ResultReader<R>::Read(L, handler + 1);
            } catch (const std::exception&) {
                out.reset();
            }
            lua_settop(L, handler - 1);
            return out;
        }
    }

    // Like Run, keeping every result.
    template <typename... A>
    static std::optional<ValueList> RunResults(lua_State* L, int handler, A&&... args) {
        int nargs = 0;
        if (!PushArgs(L, handler, nargs, std::forward<A>(args)...)) return std::nullopt;
        if (!Call(L, handler, nargs, LUA_MULTRET)) {
            lua_settop(L, handler - 1);
            return std::nullopt;
        }
        ValueList out = ValueList::FromStack(L, handler + 1, lua_gettop(L) - handler);
        lua_settop(L, handler - 1);
        return out;
    }

  private:
    template <typename R>
    static CallResult<R> Failure() {
        if constexpr (std::is_void_v<R>) {
            return ECallStatus::Failed;
        } else {
            return std::nullopt;
        }
    }

    template <typename... A>
    static bool PushArgs(lua_State* L, int handler, int& nargs, A&&... args) {
        if constexpr (sizeof...(A) == 0) return true;
        if (!lua_checkstack(L, static_cast<int>(sizeof...(A)) + 4)) {
            lua_settop(L, handler - 1);
            engine::Log::Error("script call failed: Lua stack overflow");
            return false;
        }
        try {
            ((nargs += Stack<std::decay_t<A>>::Push(L, args)), ...);
        } catch (const std::exception& e) {
            lua_settop(L, handler - 1);
            engine::Log::Error(std::string("script call failed: ") + e.what());
            return false;
        }
        return true;
    }

    // pcall through the handler; logs the error and pops it on failure.
    static bool Call(lua_State* L, int handler, int nargs, int nresults) {
        if (lua_pcall(L, nargs, nresults, handler) == 0) [[likely]] {
            return true;
        }
        StateCore::LogError(L);
        return false;
    }
};

}  // namespace rf::script
