/*
 * Turns typed accessors into the type-erased write and read functions stored in a ComponentKind.
 * Each field call builds a FieldInfo through Readable or NamedEnum, adds a read function unless
 * the field is read-only, and hands the result to the kind. Reading decodes into a local value
 * first and calls the setter only if there is a target, so one function serves both checking and
 * applying. The builder holds only references, so the kind and registry must outlive it, but the
 * stored functions do not depend on it.
 */
#pragma once
// The chained registration of one component kind's fields (see ComponentRegistry). A getter is a
// member function, a data member or a callable taking the component; a setter a member function or a
// callable taking the component and the value. The value's type picks its FieldCodec.
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "core/text/EnumNames.h"
#include "engine/Component.h"
#include "engine/scenes/ComponentKind.h"
#include "engine/scenes/FieldCodec.h"

namespace rf::engine {

class ComponentRegistry;

// Looks a base kind up in the registry; defined with the registry.
const ComponentKind* FindRegisteredKind(const ComponentRegistry& registry, const std::type_info& type);

template <typename T>
class KindBuilder {
  public:
    KindBuilder(ComponentKind& kind, ComponentRegistry& registry) : kind_(kind), registry_(registry) {}

    // The cast also accepts classes derived from T, so a component matches its base kinds too. For
    // Component itself the answer is known without a cast.
    static bool Test(const Component& c) {
        if constexpr (std::is_same_v<T, Component>) {
            return true;
        } else {
            return dynamic_cast<const T*>(&c) != nullptr;
        }
    }
    static ComponentKind::Factory Factory() {
        // A type that is abstract or has no default constructor gets a null factory, which makes
        // CanCreate false and Create throw.
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            return [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        } else {
            return nullptr;
        }
    }

    // The kind's base, registered before it: its fields and lookups carry over.
    template <typename B>
    KindBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>, "a base kind must be a C++ base");
        // The base must already be in the registry, as the pointer to its record is stored here.
        // Registering a derived kind first ends in the exception below.
        const ComponentKind* base = FindRegisteredKind(registry_, typeid(B));
        if (!base) throw std::logic_error("base kind of " + kind_.Name() + " is not registered yet");
        kind_.SetBase(base);
        return *this;
    }

    // A read-write field.
    template <typename G, typename S>
    KindBuilder& Field(std::string name, G getter, S setter) {
        using V = Value<G>;
        FieldInfo field = Readable<V>(std::move(name), getter);
        // The setter is captured by value because the function stays in the kind long after the
        // builder is gone. The cast to T is unchecked, so a caller must pass a target that really
        // is a T.
        field.read = [setter](Component* target, const nlohmann::json& in, FieldReadContext& ctx) {
            V value{};
            if (!FieldCodec<V>::Read(in, value, ctx)) return false;
            if (target) std::invoke(setter, static_cast<T&>(*target), std::move(value));
            return true;
        };
        kind_.AddField(std::move(field));
        return *this;
    }

    // A read-write enumeration written and read by the names of its table.
    template <typename G, typename S, typename E, std::size_t N>
    KindBuilder& Field(std::string name, G getter, S setter, const core::EnumNameTable<E, N>& names) {
        static_assert(std::is_same_v<Value<G>, E>, "the name table is the field's enumeration's");
        FieldInfo field = NamedEnum(std::move(name), getter, names);
        // The name table is copied into the function along with the setter, so neither refers back
        // to this call's arguments.
        field.read = [setter, names](Component* target, const nlohmann::json& in, FieldReadContext& ctx) {
            E value{};
            if (!ReadName(in, value, names, ctx)) return false;
            if (target) std::invoke(setter, static_cast<T&>(*target), value);
            return true;
        };
        kind_.AddField(std::move(field));
        return *this;
    }
    template <typename G, typename E, std::size_t N>
    KindBuilder& ReadOnly(std::string name, G getter, const core::EnumNameTable<E, N>& names) {
        FieldInfo field = NamedEnum(std::move(name), getter, names);
        // The read function stays empty here, and calling an empty std::function throws, so a
        // reader must test readOnly before using it.
        field.readOnly = true;
        kind_.AddField(std::move(field));
        return *this;
    }

    // A read-write data member.
    template <typename M, typename C>
    KindBuilder& Field(std::string name, M C::*member) {
        static_assert(!std::is_member_function_pointer_v<M C::*>, "a getter needs its setter");
        // The member pointer serves as the getter as it is, since std::invoke accepts one, and a
        // small lambda supplies the setter for the two-accessor overload.
        return Field(std::move(name), member, [member](T& t, M value) { t.*member = std::move(value); });
    }

    // Derived or process state: dumped, ignored on load.
    template <typename G>
    KindBuilder& ReadOnly(std::string name, G getter) {
        FieldInfo field = Readable<Value<G>>(std::move(name), getter);
        field.readOnly = true;
        kind_.AddField(std::move(field));
        return *this;
    }

    // Found by kind but never added by kind (abstract bases, the transform every object has).
    KindBuilder& NotAddable() {
        kind_.ClearFactory();
        return *this;
    }

    ComponentKind& Kind() const { return kind_; }

  private:
    // Decay strips reference and const from the getter's result, so a getter returning const
    // std::string& selects the codec for std::string and gives a type that can be held as a local
    // value.
    template <typename G>
    using Value = std::decay_t<std::invoke_result_t<G, const T&>>;

    template <typename V, typename G>
    static FieldInfo Readable(std::string name, G getter) {
        FieldInfo field;
        field.name = std::move(name);
        field.type = FieldCodec<V>::TYPE;
        field.write = [getter](const Component& c, nlohmann::json& out, const FieldWriteContext& ctx) {
            FieldCodec<V>::Write(std::invoke(getter, static_cast<const T&>(c)), out, ctx);
        };
        return field;
    }

    template <typename G, typename E, std::size_t N>
    static FieldInfo NamedEnum(std::string name, G getter, const core::EnumNameTable<E, N>& names) {
        FieldInfo field;
        field.name = std::move(name);
        field.type = "enumeration";
        field.write = [getter, names](const Component& c, nlohmann::json& out, const FieldWriteContext&) {
            E value = std::invoke(getter, static_cast<const T&>(c));
            const char* text = core::NameOf(names, value);
            // A value the table has no name for is written as its underlying number, so the dump
            // still shows it.
            if (text) {
                out = text;
            } else {
                out = static_cast<std::underlying_type_t<E>>(value);
            }
        };
        return field;
    }
    template <typename E, std::size_t N>
    static bool ReadName(const nlohmann::json& in, E& value, const core::EnumNameTable<E, N>& names,
                         FieldReadContext& ctx) {
        if (!in.is_string()) return ctx.Fail(WrongType("the name of a value", in));
        const std::string& text = in.get_ref<const std::string&>();
        if (auto found = core::ValueOf(names, text)) {
            value = *found;
            return true;
        }
        // The error lists every accepted name: for a table of Left and Right, the text "Up" gives
        // "Up" is none of Left, Right.
        std::string known;
        for (const auto& entry : names) known += (known.empty() ? "" : ", ") + std::string(entry.name);
        return ctx.Fail("\"" + text + "\" is none of " + known);
    }

    ComponentKind& kind_;
    ComponentRegistry& registry_;
};

}  // namespace rf::engine
