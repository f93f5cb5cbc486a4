#pragma once
// How one field value is written to and read from a scene file. Every value type a component field may
// have gets a FieldCodec<V>: TYPE (the type as an error message names it), Write and Read. Read reports
// a value it cannot take by filling the context's error and returning false; with no target object
// (the check pass) it only checks.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/scenes/FieldContext.h"

namespace rf::engine {

template <typename V, typename Enable = void>
struct FieldCodec;

// Names the JSON type of a value for error messages.
const char* JsonTypeName(const nlohmann::json& value);
std::string WrongType(const char* expected, const nlohmann::json& got);

template <>
struct FieldCodec<bool> {
    static constexpr const char* TYPE = "boolean";
    static void Write(bool v, nlohmann::json& out, const FieldWriteContext&) { out = v; }
    static bool Read(const nlohmann::json& in, bool& v, FieldReadContext& ctx) {
        if (!in.is_boolean()) return ctx.Fail(WrongType("a boolean", in));
        v = in.get<bool>();
        return true;
    }
};

template <typename V>
struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static constexpr const char* TYPE = "integer";
    static void Write(V v, nlohmann::json& out, const FieldWriteContext&) { out = v; }
    static bool Read(const nlohmann::json& in, V& v, FieldReadContext& ctx) {
        if (in.is_number_unsigned()) {
            auto u = in.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<V>::max()))
                return ctx.Fail("integer " + std::to_string(u) + " is out of range");
            v = static_cast<V>(u);
            return true;
        }
        if (in.is_number_integer()) {
            auto s = in.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<V>) {
                if (s < 0) return ctx.Fail("integer " + std::to_string(s) + " is out of range");
            } else {
                if (s < static_cast<std::int64_t>(std::numeric_limits<V>::min()) ||
                    s > static_cast<std::int64_t>(std::numeric_limits<V>::max()))
                    return ctx.Fail("integer " + std::to_string(s) + " is out of range");
            }
            v = static_cast<V>(s);
            return true;
        }
        return ctx.Fail(WrongType("an integer", in));
    }
};

template <typename V>
struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static constexpr const char* TYPE = "number";
    static void Write(V v, nlohmann::json& out, const FieldWriteContext&) { out = v; }
    static bool Read(const nlohmann::json& in, V& v, FieldReadContext& ctx) {
        if (!in.is_number()) return ctx.Fail(WrongType("a number", in));
        v = in.get<V>();
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* TYPE = "string";
    static void Write(const std::string& v, nlohmann::json& out, const FieldWriteContext&) { out = v; }
    static bool Read(const nlohmann::json& in, std::string& v, FieldReadContext& ctx) {
        if (!in.is_string()) return ctx.Fail(WrongType("a string", in));
        v = in.get_ref<const std::string&>();
        return true;
    }
};

// Process state that is a document of its own (pool tables and the like): read-only fields only.
template <>
struct FieldCodec<nlohmann::json> {
    static constexpr const char* TYPE = "document";
    static void Write(const nlohmann::json& v, nlohmann::json& out, const FieldWriteContext&) { out = v; }
    static bool Read(const nlohmann::json& in, nlohmann::json& v, FieldReadContext&) {
        v = in;
        return true;
    }
};

// Reads the named number members of an object value ({"x": 1, "y": 2}); all are required.
bool ReadNumbers(const nlohmann::json& in, std::initializer_list<std::pair<const char*, float*>> members,
                 const char* expected, FieldReadContext& ctx);

template <>
struct FieldCodec<Vector2> {
    static constexpr const char* TYPE = "vector {x, y}";
    static void Write(const Vector2& v, nlohmann::json& out, const FieldWriteContext&) {
        out = {{"x", v.x}, {"y", v.y}};
    }
    static bool Read(const nlohmann::json& in, Vector2& v, FieldReadContext& ctx) {
        return ReadNumbers(in, {{"x", &v.x}, {"y", &v.y}}, "a vector {\"x\", \"y\"}", ctx);
    }
};

template <>
struct FieldCodec<Vector3> {
    static constexpr const char* TYPE = "vector {x, y, z}";
    static void Write(const Vector3& v, nlohmann::json& out, const FieldWriteContext&) {
        out = {{"x", v.x}, {"y", v.y}, {"z", v.z}};
    }
    static bool Read(const nlohmann::json& in, Vector3& v, FieldReadContext& ctx) {
        return ReadNumbers(in, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}}, "a vector {\"x\", \"y\", \"z\"}",
                           ctx);
    }
};

template <>
struct FieldCodec<Quaternion> {
    static constexpr const char* TYPE = "quaternion {x, y, z, w}";
    static void Write(const Quaternion& v, nlohmann::json& out, const FieldWriteContext&) {
        out = {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}};
    }
    static bool Read(const nlohmann::json& in, Quaternion& v, FieldReadContext& ctx) {
        return ReadNumbers(in, {{"x", &v.x}, {"y", &v.y}, {"z", &v.z}, {"w", &v.w}},
                           "a quaternion {\"x\", \"y\", \"z\", \"w\"}", ctx);
    }
};

template <>
struct FieldCodec<Rect> {
    static constexpr const char* TYPE = "rectangle {x, y, width, height}";
    static void Write(const Rect& v, nlohmann::json& out, const FieldWriteContext&) {
        out = {{"x", v.x}, {"y", v.y}, {"width", v.width}, {"height", v.height}};
    }
    static bool Read(const nlohmann::json& in, Rect& v, FieldReadContext& ctx) {
        return ReadNumbers(in, {{"x", &v.x}, {"y", &v.y}, {"width", &v.width}, {"height", &v.height}},
                           "a rectangle {\"x\", \"y\", \"width\", \"height\"}", ctx);
    }
};

template <>
struct FieldCodec<Color> {
    static constexpr const char* TYPE = "colour {r, g, b, a}";
    static void Write(const Color& v, nlohmann::json& out, const FieldWriteContext&) {
        out = {{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}};
    }
    // Alpha may be left out and means opaque.
    static bool Read(const nlohmann::json& in, Color& v, FieldReadContext& ctx);
};

// Enumerations without a name table are numbered; KindBuilder::Field with the enumeration's name
// table writes and reads names instead.
template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static constexpr const char* TYPE = "enumeration";
    static void Write(E v, nlohmann::json& out, const FieldWriteContext& ctx) {
        FieldCodec<U>::Write(static_cast<U>(v), out, ctx);
    }
    static bool Read(const nlohmann::json& in, E& v, FieldReadContext& ctx) {
        U raw{};
        if (!FieldCodec<U>::Read(in, raw, ctx)) return false;
        v = static_cast<E>(raw);
        return true;
    }
};

// A reference to a scene object of the same file: {"ref": "Root/Child"} or null.
template <>
struct FieldCodec<GameObject*> {
    static constexpr const char* TYPE = "object reference";
    static void Write(GameObject* v, nlohmann::json& out, const FieldWriteContext& ctx) {
        out = ctx.RefTo(v);
    }
    static bool Read(const nlohmann::json& in, GameObject*& v, FieldReadContext& ctx) {
        return ctx.ReadObjectRef(in, v, nullptr);
    }
};

// A reference to a component: the component of that kind on the referred object.
template <typename T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr const char* TYPE = "component reference";
    static void Write(T* v, nlohmann::json& out, const FieldWriteContext& ctx) {
        out = ctx.RefTo(v ? v->gameObject() : nullptr);
    }
    static bool Read(const nlohmann::json& in, T*& v, FieldReadContext& ctx) {
        GameObject* target = nullptr;
        if (!ctx.ReadObjectRef(in, target, &typeid(T))) return false;
        v = target ? target->GetComponent<T>() : nullptr;
        return true;
    }
};

template <typename T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Object, T>>> {
    static constexpr const char* TYPE = FieldCodec<T*>::TYPE;
    static void Write(const Ref<T>& v, nlohmann::json& out, const FieldWriteContext& ctx) {
        FieldCodec<T*>::Write(v.Get(), out, ctx);
    }
    static bool Read(const nlohmann::json& in, Ref<T>& v, FieldReadContext& ctx) {
        T* raw = nullptr;
        if (!FieldCodec<T*>::Read(in, raw, ctx)) return false;
        v = Ref<T>(raw);
        return true;
    }
};

// An asset ({"asset": "key"} or null). The asset type says how a key is found and what key an asset
// has, by specializing
//   template <> struct AssetTraits<Texture> {
//       static constexpr const char* TYPE = "texture";
//       static std::shared_ptr<Texture> Load(std::string_view key, std::string& error);
//       static std::string KeyOf(const Texture& asset);  // "" for an asset made at run time
//   };
template <typename T>
struct AssetTraits;

template <typename T>
    struct FieldCodec < std::shared_ptr<T>,
    std::enable_if_t < requires {
    AssetTraits<T>::TYPE;
} >> {
    static constexpr const char* TYPE = AssetTraits<T>::TYPE;
    static void Write(const std::shared_ptr<T>& v, nlohmann::json& out, const FieldWriteContext&) {
        std::string key = v ? AssetTraits<T>::KeyOf(*v) : std::string();
        out = key.empty() ? nlohmann::json() : nlohmann::json{{"asset", key}};
    }
    static bool Read(const nlohmann::json& in, std::shared_ptr<T>& v, FieldReadContext& ctx) {
        std::string_view key;
        if (!ctx.ReadAssetKey(in, key)) return false;
        if (key.empty()) {
            v.reset();
            return true;
        }
        std::shared_ptr<void> cached = ctx.CachedAsset(typeid(T), key);
        if (!cached) {
            std::string error;
            std::shared_ptr<T> loaded = AssetTraits<T>::Load(key, error);
            if (!loaded)
                return ctx.Fail(std::string(TYPE) + " \"" + std::string(key) + "\" " +
                                (error.empty() ? "not found" : error));
            ctx.CacheAsset(typeid(T), key, loaded);
            cached = loaded;
        }
        v = std::static_pointer_cast<T>(cached);
        return true;
    }
};

}  // namespace rf::engine
