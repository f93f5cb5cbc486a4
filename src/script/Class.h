#pragma once
// Registration of a host class for scripts, read as a table of names onto members:
//
//     Class<Transform>(state, "Transform")
//         .Base<Component>()
//         .Method<&Transform::SetParent>("SetParent")
//         .Method("Find", [](Transform& t, std::string_view path) { return t.Find(path); })
//         .Property<&Transform::Position, &Transform::SetPosition>("position")
//         .Function<&Transform::Create>("New")
//         .Constant<&Transform::MAX_DEPTH>("MAX_DEPTH")
//         .Enum("ESpace", SPACE_NAMES);
//
// Members are member functions, plain functions (taking the object first for methods) and lambdas
// without captures, given as a template argument or, for lambdas, as an argument. Class<> (no type) is
// a static-only class. Registering the same name again adds to it; a second function under one name
// becomes an overload. A base is named by its C++ type and found when first used, so classes may be
// registered in any order (StateCore::UnboundBases lists the ones still missing).
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "script/Binder.h"
#include "script/ClassInfo.h"
#include "script/EnumTable.h"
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

    // Inherit the members of the class bound to B, now or later.
    template <typename B>
    Class& Base() {
        static_assert(std::is_void_v<T> || std::is_base_of_v<B, T>, "a base class must be a C++ base");
        info_->SetBaseType(typeid(B));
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

    template <typename L>
    requires std::is_class_v<L> Class& Method(std::string_view name, L) { return Method<Lambda<L>()>(name); }

    // Static function (Class.Name(...)).
    template <auto F>
    Class& Function(std::string_view name) {
        OverloadSet& set = info_->Overloads(name, true);
        set.Add({&FunctionThunk<F>::Score, &FunctionThunk<F>::Call});
        info_->Publish(L_, set, true);
        return *this;
    }

    template <typename L>
    requires std::is_class_v<L> Class& Function(std::string_view name, L) {
        return Function<Lambda<L>()>(name);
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

    template <typename G, typename S = std::nullptr_t>
    requires std::is_class_v<G> Class& Property(std::string_view name, G, S = nullptr) {
        if constexpr (std::is_null_pointer_v<S>) {
            return Property<Lambda<G>()>(name);
        } else {
            return Property<Lambda<G>(), Lambda<S>()>(name);
        }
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

    template <typename G, typename S = std::nullptr_t>
    requires std::is_class_v<G> Class& StaticProperty(std::string_view name, G, S = nullptr) {
        if constexpr (std::is_null_pointer_v<S>) {
            return StaticProperty<Lambda<G>()>(name);
        } else {
            return StaticProperty<Lambda<G>(), Lambda<S>()>(name);
        }
    }

    // A static field scripts may read and never write, read afresh on every access: V is a pointer to
    // a variable or a function R().
    template <auto V>
    Class& StaticField(std::string_view name) {
        info_->AddStaticProperty(L_, name, &StaticGetterThunk<V>::Call, nullptr);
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

    // Enumeration nested in the class: Class.Name.Value, from the name table beside the enumeration.
    template <typename E, std::size_t N>
    Class& Enum(std::string_view name, const core::EnumNameTable<E, N>& names) {
        return EnumOf(name, names);
    }
    template <typename E>
    Class& Enum(std::string_view name, std::initializer_list<std::pair<const char*, E>> values) {
        return EnumOf(name, values);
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
    // The value of a constant of the host (a pointer to it), copied once.
    template <auto V>
    requires std::is_pointer_v<decltype(V)> Class& Constant(std::string_view name) {
        return Constant(name, *V);
    }

  private:
    template <typename Names>
    Class& EnumOf(std::string_view name, const Names& names) {
        info_->PushTable(L_);
        lua_pushlstring(L_, name.data(), name.size());
        EnumTable::Push(L_, names);
        lua_rawset(L_, -3);
        lua_pop(L_, 1);
        return *this;
    }

    // A lambda's value as a template argument: captureless lambdas are default constructible.
    template <typename L>
    static constexpr L Lambda() {
        static_assert(std::is_empty_v<L> && std::is_default_constructible_v<L>,
                      "only lambdas without captures can be bound");
        return L{};
    }

    lua_State* L_;
    StateCore* core_;
    ClassInfo* info_;
};

}  // namespace rf::script
