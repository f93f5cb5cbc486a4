#pragma once
// Registration of a host class for scripts:
//
//     Class<Transform>(state, "Transform")
//         .Base<Component>()
//         .Method<&Transform::SetParent>("SetParent")
//         .Property<&Transform::Position, &Transform::SetPosition>("position")
//         .Function<&Transform::Find>("Find")
//         .Enum<ESpace>("ESpace", {{"Self", ESpace::Self}, {"World", ESpace::World}});
//
// Class<> (no type) is a static-only class. Registering the same name again adds to it; a second
// function under one name becomes an overload.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "script/Binder.h"
#include "script/ClassInfo.h"
#include "script/State.h"

namespace rf::script {

template <typename T = void>
class Class {
  public:
    Class(State& state, std::string_view name) : L_(state.Raw()), core_(state.Core().get()) {
        if (!L_) throw std::logic_error("class bound to a closed state");
        info_ = &core_->CreateClass(name);
        if constexpr (!std::is_void_v<T>) {
            static_assert(std::is_base_of_v<engine::Object, T>,
                          "host classes with instances derive from Object");
            info_->SetTypeKey(BoundType<T>::Key());
            core_->BindType(*info_, typeid(T));
            BoundType<T>::SetName(std::string(name));
        }
    }

    ClassInfo& Info() const { return *info_; }

    // Inherit the members of an already bound base class.
    template <typename B>
    Class& Base() {
        static_assert(std::is_void_v<T> || std::is_base_of_v<B, T>, "a base class must be a C++ base");
        ClassInfo* base = core_->FindClass(typeid(B));
        if (!base) throw std::logic_error("base class of " + info_->Name() + " is not bound yet");
        info_->SetBase(base);
        return *this;
    }

    // Instance method (obj:Name(...)): a member function, or a free function taking the object first.
    template <auto F>
    Class& Method(std::string_view name) {
        static_assert(!std::is_void_v<T>, "a static-only class has no instance methods");
        OverloadSet& set = info_->Overloads(name, false);
        set.Add({&MethodThunk<F>::Score, &MethodThunk<F>::Call});
        info_->Publish(L_, set, false);
        return *this;
    }

    // Static function (Class.Name(...)).
    template <auto F>
    Class& Function(std::string_view name) {
        OverloadSet& set = info_->Overloads(name, true);
        set.Add({&FunctionThunk<F>::Score, &FunctionThunk<F>::Call});
        info_->Publish(L_, set, true);
        return *this;
    }

    // Property read and written as a field. G: member function, free function of the object, or a
    // data member (then writable unless const). Without S (and not a data member) it is read-only.
    template <auto G, auto S = nullptr>
    Class& Property(std::string_view name) {
        static_assert(!std::is_void_v<T>, "a static-only class has no instance properties");
        lua_CFunction setter = nullptr;
        if constexpr (!std::is_null_pointer_v<decltype(S)>) {
            setter = &SetterThunk<S>::Call;
        } else if constexpr (std::is_member_object_pointer_v<decltype(G)>) {
            if constexpr (!std::is_const_v<typename MemberOf<decltype(G)>::Type>)
                setter = &SetterThunk<G>::Call;
        }
        info_->AddProperty(L_, name, &GetterThunk<G>::Call, setter);
        return *this;
    }

    // Static property: G is R() or a pointer to a variable (then writable unless const).
    template <auto G, auto S = nullptr>
    Class& StaticProperty(std::string_view name) {
        lua_CFunction setter = nullptr;
        if constexpr (!std::is_null_pointer_v<decltype(S)>) {
            setter = &StaticSetterThunk<S>::Call;
        } else if constexpr (std::is_pointer_v<decltype(G)> &&
                             !std::is_function_v<std::remove_pointer_t<decltype(G)>>) {
            if constexpr (!std::is_const_v<std::remove_pointer_t<decltype(G)>>)
                setter = &StaticSetterThunk<G>::Call;
        }
        info_->AddStaticProperty(L_, name, &StaticGetterThunk<G>::Call, setter);
        return *this;
    }

    // obj[i] for number keys: G(index), S(index, value).
    template <auto G, auto S = nullptr>
    Class& Indexer() {
        static_assert(!std::is_void_v<T>, "a static-only class has no indexer");
        lua_CFunction setter = nullptr;
        if constexpr (!std::is_null_pointer_v<decltype(S)>) setter = &IndexerThunk<S>::Call;
        info_->SetIndexer(&IndexerThunk<G>::Call, setter);
        return *this;
    }

    // Enumeration nested in the class: Class.Name.Value.
    template <typename E>
    Class& Enum(std::string_view name, std::initializer_list<std::pair<const char*, E>> values) {
        info_->PushTable(L_);
        lua_pushlstring(L_, name.data(), name.size());
        lua_createtable(L_, 0, static_cast<int>(values.size()));
        for (const auto& [key, value] : values) {
            Stack<E>::Push(L_, value);
            lua_setfield(L_, -2, key);
        }
        lua_rawset(L_, -3);
        lua_pop(L_, 1);
        return *this;
    }

    // A fixed value as a field of the class table.
    template <typename V>
    Class& Constant(std::string_view name, const V& value) {
        info_->PushTable(L_);
        lua_pushlstring(L_, name.data(), name.size());
        Stack<std::decay_t<V>>::Push(L_, value);
        lua_rawset(L_, -3);
        lua_pop(L_, 1);
        return *this;
    }

  private:
    lua_State* L_;
    StateCore* core_;
    ClassInfo* info_;
};

}  // namespace rf::script
