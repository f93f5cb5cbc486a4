#pragma once
// Compile-time generation of the lua_CFunction behind every bound host function, method and property.
// The bound function (a function, a member or a lambda without captures) is a template parameter, so
// each thunk is a plain C function: no std::function, no allocation on the way in or out. Host exceptions are
// caught in the thunk and raised as Lua errors after every C++ frame of the call has been left.
#include <array>
#include <cstddef>
#include <exception>
#include <type_traits>
#include <utility>

#include "script/ArgError.h"
#include "script/FunctionRef.h"
#include "script/ScriptError.h"
#include "script/Stack.h"
#include "script/VarArgs.h"

namespace rf::script {

template <typename... T>
struct TypeList {};

template <typename F>
struct FnTraits;
template <typename R, typename... A>
struct FnTraits<R (*)(A...)> {
    using Ret = R;
    using Args = TypeList<A...>;
    using Owner = void;
};
template <typename R, typename... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...)> {
    using Ret = R;
    using Args = TypeList<A...>;
    using Owner = C;
};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (C::*)(A...)> {};
template <typename R, typename C, typename... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (C::*)(A...)> {};
// A lambda without captures is bound like the plain function its call operator is.
template <typename F>
requires std::is_class_v<F> && requires {
    &F::operator();
}
struct FnTraits<F> : FnTraits<decltype(&F::operator())> {
    using Owner = void;
};
template <typename F>
requires std::is_class_v<F>
struct FnTraits<const F> : FnTraits<F> {
};

template <typename M>
struct MemberOf;
template <typename M, typename C>
struct MemberOf<M C::*> {
    using Owner = C;
    using Type = M;
};

// How one C++ parameter is read from the Lua stack.
template <typename P, typename Enable = void>
struct Param {
    using S = Stack<std::remove_cvref_t<P>>;
    static constexpr int SLOTS = 1;
    static constexpr bool REST = false;
    static constexpr bool NILABLE = S::NILABLE;
    static int Score(lua_State* L, int idx) { return S::Score(L, idx); }
    static decltype(auto) Get(lua_State* L, int idx) { return S::Get(L, idx); }
};

// A reference to a host object: it must be there and alive.
template <typename P>
struct Param<P, std::enable_if_t<std::is_reference_v<P> &&
                                 std::is_base_of_v<engine::Object, std::remove_cvref_t<P>>>> {
    using T = std::remove_cvref_t<P>;
    static constexpr int SLOTS = 1;
    static constexpr bool REST = false;
    static constexpr bool NILABLE = false;
    static int Score(lua_State* L, int idx) {
        return lua_isnoneornil(L, idx) ? -1 : ObjectScore<T>::Score(L, idx);
    }
    static T& Get(lua_State* L, int idx) {
        ObjectBox* box = nullptr;
        T* p = ObjectScore<T>::Pointer(L, idx, &box);
        if (!p) {
            if (box) throw ScriptError("object was destroyed");
            throw ArgError(idx, BoundType<T>::Name());
        }
        return *p;
    }
};

// The rest of the arguments.
template <typename P>
struct Param<P, std::enable_if_t<std::is_same_v<std::remove_cvref_t<P>, VarArgs>>> {
    static constexpr int SLOTS = 0;
    static constexpr bool REST = true;
    static constexpr bool NILABLE = true;
    static int Score(lua_State*, int) { return 0; }
    static VarArgs Get(lua_State* L, int idx) { return VarArgs(L, idx, lua_gettop(L) - idx + 1); }
};

// The calling thread itself, for host functions that work the stack directly.
template <>
struct Param<lua_State*> {
    static constexpr int SLOTS = 0;
    static constexpr bool REST = false;
    static constexpr bool NILABLE = true;
    static int Score(lua_State*, int) { return 0; }
    static lua_State* Get(lua_State* L, int) { return L; }
};

template <typename... A>
struct Signature {
    static constexpr std::size_t N = sizeof...(A);
    static constexpr std::array<int, N> OFFSETS = [] {
        std::array<int, N> r{};
        int offset = 0;
        std::size_t k = 0;
        ((r[k++] = offset, offset += Param<A>::SLOTS), ...);
        (void)offset;
        (void)k;
        return r;
    }();
    static constexpr int FIXED = (0 + ... + Param<A>::SLOTS);
    static constexpr bool REST = (false || ... || Param<A>::REST);
    // Trailing parameters that take nil may be left out.
    static constexpr int MIN = [] {
        constexpr bool nilable[] = {(Param<A>::NILABLE || Param<A>::SLOTS == 0)..., false};
        constexpr int slots[] = {Param<A>::SLOTS..., 0};
        int omitted = 0;
        for (int i = static_cast<int>(N) - 1; i >= 0; --i) {
            if (!nilable[i]) break;
            omitted += slots[i];
        }
        return FIXED - omitted;
    }();

    static int Score(lua_State* L, int first, int nargs) {
        if (nargs < MIN || (!REST && nargs > FIXED)) return -1;
        int total = nargs == FIXED ? 100 : 0;  // the exact argument count wins over everything else
        bool ok = true;
        std::size_t k = 0;
        ((ok = ok && ScoreOne<A>(L, first + OFFSETS[k], OFFSETS[k] < nargs, total), ++k), ...);
        (void)L;
        (void)first;
        (void)k;
        return ok ? total : -1;
    }

  private:
    template <typename P>
    static bool ScoreOne(lua_State* L, int idx, bool present, int& total) {
        if constexpr (Param<P>::SLOTS == 0) {
            return true;
        } else {
            int s = present ? Param<P>::Score(L, idx) : (Param<P>::NILABLE ? 1 : -1);
            if (s < 0) return false;
            total += s;
            return true;
        }
    }
};

class ThunkErrors {
  public:
    // Raise the Lua error for a failed host call; they never return.
    static int RaiseArgument(lua_State* L, int index, const char* expected);
    static int RaiseMessage(lua_State* L);  // the message is on top
};

template <typename Body>
inline int Guard(lua_State* L, Body body) {
    int n = 0;
    bool failed = false;
    int argIndex = 0;
    const char* expected = nullptr;
    try {
        n = body();
    } catch (const ArgError& e) {
        argIndex = e.Index();
        expected = e.Expected();
        failed = true;
    } catch (const std::exception& e) {
        lua_pushstring(L, e.what());
        failed = true;
    }
    if (failed) [[unlikely]] {
        return expected ? ThunkErrors::RaiseArgument(L, argIndex, expected) : ThunkErrors::RaiseMessage(L);
    }
    return n;
}

template <typename R, typename V>
inline int PushResult(lua_State* L, V&& value) {
    using T = std::remove_cvref_t<R>;
    if constexpr (std::is_lvalue_reference_v<R> && std::is_base_of_v<engine::Object, T>) {
        return Stack<T*>::Push(L, const_cast<T*>(&value));
    } else {
        return Stack<T>::Push(L, std::forward<V>(value));
    }
}

// The object a method runs on, at stack slot 1.
template <typename C>
C* SelfOf(lua_State* L) {
    ObjectBox* box = ObjectBox::Test(L, 1);
    if (!box) throw ArgError(1, BoundType<C>::Name());
    if (!box->IsAlive()) throw ScriptError("object was destroyed");
    C* p = CastBox<C>(box);
    if (!p) throw ArgError(1, BoundType<C>::Name());
    return p;
}

template <typename P>
using SelfClass = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<P>>>;

template <typename P>
decltype(auto) AsSelfParam(SelfClass<P>* self) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<P>>) {
        return self;
    } else {
        return (*self);
    }
}

// Calls F with parameters A... read from `first` on; `pre` arguments (the object) come first.
template <auto F, typename R, typename... A>
struct Caller {
    using Sig = Signature<A...>;

    template <typename... Pre>
    static int Run(lua_State* L, int first, Pre&&... pre) {
        return RunImpl(L, first, std::index_sequence_for<A...>{}, std::forward<Pre>(pre)...);
    }

  private:
    template <std::size_t... I, typename... Pre>
    static int RunImpl(lua_State* L, int first, std::index_sequence<I...>, Pre&&... pre) {
        (void)first;
        if constexpr (std::is_void_v<R>) {
            Invoke(std::forward<Pre>(pre)..., Param<A>::Get(L, first + Sig::OFFSETS[I])...);
            return 0;
        } else {
            return PushResult<R>(
                L, Invoke(std::forward<Pre>(pre)..., Param<A>::Get(L, first + Sig::OFFSETS[I])...));
        }
    }

    template <typename... X>
    static decltype(auto) Invoke(X&&... x) {
        if constexpr (std::is_member_function_pointer_v<decltype(F)>) {
            return CallMember(std::forward<X>(x)...);
        } else {
            return F(std::forward<X>(x)...);
        }
    }
    template <typename Self, typename... X>
    static decltype(auto) CallMember(Self* self, X&&... x) {
        return (self->*F)(std::forward<X>(x)...);
    }
};

template <auto F, typename Args>
struct CallerOf;
template <auto F, typename... A>
struct CallerOf<F, TypeList<A...>> {
    using Type = Caller<F, typename FnTraits<decltype(F)>::Ret, A...>;
    using Sig = Signature<A...>;
};
template <auto F, typename Args>
struct CallerSkipFirst;
template <auto F, typename P0, typename... A>
struct CallerSkipFirst<F, TypeList<P0, A...>> {
    using Self = P0;
    using Type = Caller<F, typename FnTraits<decltype(F)>::Ret, A...>;
    using Sig = Signature<A...>;
};

// A static function: arguments from slot 1.
template <auto F>
struct FunctionThunk {
    using Of = CallerOf<F, typename FnTraits<decltype(F)>::Args>;
    static int Call(lua_State* L) {
        return Guard(L, [L] { return Of::Type::Run(L, 1); });
    }
    static int Score(lua_State* L, int first, int nargs) { return Of::Sig::Score(L, first, nargs); }
};

// A method: a member function, or a free function whose first parameter is the object.
template <auto F>
struct MethodThunk {
    static constexpr bool MEMBER = std::is_member_function_pointer_v<decltype(F)>;
    using Of = std::conditional_t<MEMBER, CallerOf<F, typename FnTraits<decltype(F)>::Args>,
                                  CallerSkipFirst<F, typename FnTraits<decltype(F)>::Args>>;
    static int Call(lua_State* L) {
        return Guard(L, [L] {
            if constexpr (MEMBER) {
                auto* self = SelfOf<typename FnTraits<decltype(F)>::Owner>(L);
                return Of::Type::Run(L, 2, self);
            } else {
                using P0 = typename Of::Self;
                auto* self = SelfOf<SelfClass<P0>>(L);
                return Of::Type::Run(L, 2, AsSelfParam<P0>(self));
            }
        });
    }
    static int Score(lua_State* L, int first, int nargs) { return Of::Sig::Score(L, first, nargs); }
};

// Property getter: self at 1 (key at 2 is ignored).
template <auto G>
struct GetterThunk {
    static int Call(lua_State* L) {
        return Guard(L, [L] {
            using GT = decltype(G);
            if constexpr (std::is_member_object_pointer_v<GT>) {
                auto* self = SelfOf<typename MemberOf<GT>::Owner>(L);
                return PushResult<const typename MemberOf<GT>::Type&>(L, self->*G);
            } else {
                return MethodThunk<G>::Of::Type::Run(L, 2, Self(L));
            }
        });
    }

  private:
    static decltype(auto) Self(lua_State* L) {
        if constexpr (std::is_member_function_pointer_v<decltype(G)>) {
            return SelfOf<typename FnTraits<decltype(G)>::Owner>(L);
        } else {
            using P0 = typename MethodThunk<G>::Of::Self;
            return AsSelfParam<P0>(SelfOf<SelfClass<P0>>(L));
        }
    }
};

// Property setter: self at 1, value at 3.
template <auto S>
struct SetterThunk {
    static int Call(lua_State* L) {
        return Guard(L, [L] {
            using ST = decltype(S);
            if constexpr (std::is_member_object_pointer_v<ST>) {
                using M = typename MemberOf<ST>::Type;
                auto* self = SelfOf<typename MemberOf<ST>::Owner>(L);
                self->*S = Param<M>::Get(L, 3);
                return 0;
            } else if constexpr (std::is_member_function_pointer_v<ST>) {
                auto* self = SelfOf<typename FnTraits<ST>::Owner>(L);
                return MethodThunk<S>::Of::Type::Run(L, 3, self);
            } else {
                using P0 = typename MethodThunk<S>::Of::Self;
                return MethodThunk<S>::Of::Type::Run(L, 3, AsSelfParam<P0>(SelfOf<SelfClass<P0>>(L)));
            }
        });
    }
};

// Indexer (obj[i]): key at 2 for the getter; key at 2 and value at 3 for the setter. Same shapes as
// methods, so the method caller reads from slot 2.
template <auto F>
struct IndexerThunk {
    static int Call(lua_State* L) { return MethodThunk<F>::Call(L); }
};

// Static property: a getter R() / setter void(V), or a pointer to a variable.
template <auto G>
struct StaticGetterThunk {
    static int Call(lua_State* L) {
        return Guard(L, [L] {
            if constexpr (std::is_pointer_v<decltype(G)> &&
                          !std::is_function_v<std::remove_pointer_t<decltype(G)>>) {
                return PushResult<decltype(*G)>(L, *G);
            } else {
                return Caller<G, typename FnTraits<decltype(G)>::Ret>::Run(L, 1);
            }
        });
    }
};

template <auto S>
struct StaticSetterThunk {
    static int Call(lua_State* L) {
        return Guard(L, [L] {
            if constexpr (std::is_pointer_v<decltype(S)> &&
                          !std::is_function_v<std::remove_pointer_t<decltype(S)>>) {
                using V = std::remove_pointer_t<decltype(S)>;
                *S = Param<V>::Get(L, 3);
                return 0;
            } else {
                return FunctionThunk<S>::Of::Type::Run(L, 3);
            }
        });
    }
};

}  // namespace rf::script
