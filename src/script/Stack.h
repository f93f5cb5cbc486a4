/*
 * Converts between Lua stack slots and C++ values, with one Stack specialization chosen at compile
 * time for each type. Score only inspects a slot, so several overloads can be tried on the same
 * arguments before Get reads them. Related types share helpers: StringScore for texts, BytesScore
 * for bytes, FieldReader for plain tables and ObjectScore for host objects. Containers such as
 * optional, vector and tuple hand their elements on to the element type's own Stack. Host objects
 * travel through ObjectBox, which decides whether an object is still alive and which class it has.
 */
#pragma once
// How C++ values cross the Lua stack. Stack<T> has, for every type a host function may take or return:
//   Score(L, idx)  how well the value at idx fits (negative: not at all), used to pick overloads;
//   Get(L, idx)    the value, throwing ArgError when it does not fit;
//   Push(L, v)     pushes v and returns the number of values pushed;
//   NILABLE        whether nil (or a missing trailing argument) is a valid value.
// Scores: 3 an exact fit, 2 a fit that a closer overload should win over, 1 a conversion.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "script/ArgError.h"
#include "script/BoundType.h"
#include "script/ByteArray.h"
#include "script/ClassInfo.h"
#include "script/Conversions.h"
#include "script/Lua.h"
#include "script/ObjectBox.h"
#include "script/ScriptError.h"

namespace rf::script {

// Left undefined, so using a type that has no specialization fails at compile time. Enable is the
// hook that lets a specialization cover a whole family of types, such as all enums.
template <typename T, typename Enable = void>
struct Stack;

// The C++ object behind a box when it is (or derives from) T; null otherwise or when destroyed.
template <typename T>
T* CastBox(const ObjectBox* box) {
    if (!box || !box->IsAlive()) return nullptr;
    if constexpr (std::is_same_v<T, engine::Object>) {
        return box->object;
    } else {
        // The cast does not compile for a T unrelated to engine::Object, such as a separate
        // interface; those types skip straight to the dynamic_cast.
        if constexpr (requires(engine::Object * o) { static_cast<T*>(o); }) {
            // The class record confirms the derivation first, which is what makes the unchecked
            // static_cast valid.
            if (box->cls && box->cls->DerivesFrom(BoundType<T>::Key())) return static_cast<T*>(box->object);
        }
        // Reached when the class record does not list T. The object's real type decides, and a
        // mismatch gives null.
        return dynamic_cast<T*>(box->object);
    }
}

template <>
struct Stack<bool> {
    static constexpr bool NILABLE = true;
    static int Score(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        // Nil is accepted but ranks lowest: between a bool and an object pointer, nil scores 0
        // against 1, so the pointer overload is the closer fit.
        return t == LUA_TBOOLEAN ? 3 : (t == LUA_TNIL || t == LUA_TNONE) ? 0 : -1;
    }
    static bool Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        // Without this check lua_toboolean would read any number or string, even 0, as true.
        if (t != LUA_TBOOLEAN && t != LUA_TNIL && t != LUA_TNONE) throw ArgError(idx, "boolean");
        return lua_toboolean(L, idx) != 0;
    }
    static int Push(lua_State* L, bool v) {
        lua_pushboolean(L, v);
        return 1;
    }
};

template <typename T>
struct Stack<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool NILABLE = false;
    static int Score(lua_State* L, int idx) {
        switch (lua_type(L, idx)) {
            case LUA_TNUMBER: {
                double d = lua_tonumber(L, idx);
                // Together with the floating-point scores this separates the overloads: 5 scores 3
                // here and 2 there, while 5.5 scores 1 here and 3 there. A fraction is still
                // accepted when no better candidate exists.
                return d == std::floor(d) ? 3 : 1;
            }
            case LUA_TYPE_CDATA:
            case LUA_TSTRING: {
                std::int64_t v;
                bool u;
                // An int64 box is an exact fit, while a string that reads as an integer is only a
                // conversion.
                return Conversions::ReadInteger(L, idx, v, u) ? (lua_type(L, idx) == LUA_TSTRING ? 1 : 3)
                                                              : -1;
            }
            default:
                return -1;
        }
    }
    static T Get(lua_State* L, int idx) {
        if (lua_type(L, idx) == LUA_TNUMBER) [[likely]] {
            double d = lua_tonumber(L, idx);
            // The number goes through 64 bits of T's own signedness, since values from 2^63 up fit
            // only the unsigned form. The cast then keeps the low bits for a narrower T: 300 read
            // as an 8-bit unsigned gives 44.
            if constexpr (std::is_signed_v<T>) {
                return static_cast<T>(Conversions::ToInt64(d));
            } else {
                return static_cast<T>(Conversions::ToUint64(d));
            }
        }
        std::int64_t v = 0;
        bool isUnsigned = false;
        if (!Conversions::ReadInteger(L, idx, v, isUnsigned)) throw ArgError(idx, "number");
        // isUnsigned is not needed here, because the cast keeps the bit pattern: a v of -1 becomes
        // 18446744073709551615 in a 64-bit unsigned T.
        return static_cast<T>(v);
    }
    static int Push(lua_State* L, T v) {
        // Results are plain Lua numbers, not int64 cdata. A double holds whole values exactly up
        // to 2^53 in magnitude; larger ones may be rounded.
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return 1;
    }
};

template <typename T>
struct Stack<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr bool NILABLE = false;
    static int Score(lua_State* L, int idx) {
        switch (lua_type(L, idx)) {
            case LUA_TNUMBER: {
                double d = lua_tonumber(L, idx);
                // The mirror of the integer score: whole numbers fit, but give way to an integer
                // parameter.
                return d == std::floor(d) ? 2 : 3;
            }
            case LUA_TSTRING:
                return lua_isnumber(L, idx) ? 1 : -1;
            case LUA_TYPE_CDATA: {
                std::int64_t v;
                bool u;
                // Only 1, so an integer overload, which scores 3 for the same box, wins and keeps
                // all 64 bits.
                return Conversions::ReadInt64Cdata(L, idx, v, u) ? 1 : -1;
            }
            default:
                return -1;
        }
    }
    static T Get(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t == LUA_TNUMBER || (t == LUA_TSTRING && lua_isnumber(L, idx))) [[likely]] {
            return static_cast<T>(lua_tonumber(L, idx));
        }
        std::int64_t v = 0;
        bool isUnsigned = false;
        if (t == LUA_TYPE_CDATA && Conversions::ReadInt64Cdata(L, idx, v, isUnsigned)) {
            // The sign matters before going to floating point: with all bits set, the box reads as
            // about 1.8e19 when unsigned and as -1 when signed.
            return isUnsigned ? static_cast<T>(static_cast<std::uint64_t>(v)) : static_cast<T>(v);
        }
        throw ArgError(idx, "number");
    }
    static int Push(lua_State* L, T v) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
        return 1;
    }
};

template <typename E>
struct Stack<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static constexpr bool NILABLE = false;
    static int Score(lua_State* L, int idx) { return Stack<U>::Score(L, idx); }
    // The number is not compared with the enumerators, so a host function can receive a value that
    // E does not name.
    static E Get(lua_State* L, int idx) { return static_cast<E>(Stack<U>::Get(L, idx)); }
    static int Push(lua_State* L, E v) { return Stack<U>::Push(L, static_cast<U>(v)); }
};

// Texts. Numbers are accepted as Lua itself would turn them into strings.
struct StringScore {
    static int Score(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        return t == LUA_TSTRING ? 3 : t == LUA_TNUMBER ? 1 : -1;
    }
    static std::string_view View(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        // The type is checked first because lua_tolstring returns null for other types, and its
        // length would then mean nothing.
        if (t != LUA_TSTRING && t != LUA_TNUMBER) throw ArgError(idx, "string");
        size_t len = 0;
        // A number is converted in place: a slot holding 12 holds the string "12" afterwards. The
        // view points into Lua's own string, so it is valid only while Lua keeps that string
        // alive.
        const char* s = lua_tolstring(L, idx, &len);
        return {s, len};
    }
};

template <>
struct Stack<std::string> {
    static constexpr bool NILABLE = false;
    static int Score(lua_State* L, int idx) { return StringScore::Score(L, idx); }
    // Copied with its length, so zero bytes survive and the result outlives the Lua value.
    static std::string Get(lua_State* L, int idx) { return std::string(StringScore::View(L, idx)); }
    static int Push(lua_State* L, const std::string& v) {
        lua_pushlstring(L, v.data(), v.size());
        return 1;
    }
};

template <>
struct Stack<std::string_view> {
    static constexpr bool NILABLE = false;
    static int Score(lua_State* L, int idx) { return StringScore::Score(L, idx); }
    // Borrowed from Lua, not copied; a host function that keeps the text past the call needs its
    // own copy.
    static std::string_view Get(lua_State* L, int idx) { return StringScore::View(L, idx); }
    static int Push(lua_State* L, std::string_view v) {
        lua_pushlstring(L, v.data(), v.size());
        return 1;
    }
};

template <>
struct Stack<const char*> {
    static constexpr bool NILABLE = false;
    static int Score(lua_State* L, int idx) { return StringScore::Score(L, idx); }
    // The length is dropped, so a reader that relies on the terminator stops at the first zero
    // byte inside the string.
    static const char* Get(lua_State* L, int idx) { return StringScore::View(L, idx).data(); }
    static int Push(lua_State* L, const char* v) {
        // A null text returns as nil, although nil is not accepted as an argument of this type.
        if (v) {
            lua_pushstring(L, v);
        } else {
            lua_pushnil(L);
        }
        return 1;
    }
};

// Bytes: a Lua string or a ByteArray as arguments; a Lua string as a result.
struct BytesScore {
    static int Score(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t == LUA_TSTRING) return 3;
        // CastBox gives null for a destroyed ByteArray, so that scores as no fit instead of as
        // empty bytes. Numbers are refused as well, unlike for texts.
        if (t == LUA_TUSERDATA && CastBox<ByteArray>(ObjectBox::Test(L, idx))) return 3;
        return -1;
    }
    // The span owns nothing. The string or ByteArray behind it has to stay alive, and a ByteArray
    // unchanged, for as long as the span is in use.
    static std::span<const std::uint8_t> View(lua_State* L, int idx) {
        if (lua_type(L, idx) == LUA_TSTRING) {
            size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            return {reinterpret_cast<const std::uint8_t*>(s), len};
        }
        if (ByteArray* b = CastBox<ByteArray>(ObjectBox::Test(L, idx))) return b->Bytes();
        throw ArgError(idx, "string or ByteArray");
    }
    static int Push(lua_State* L, std::span<const std::uint8_t> v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
        return 1;
    }
};

template <>
struct Stack<std::vector<std::uint8_t>> {
    static constexpr bool NILABLE = false;
    static int Score(lua_State* L, int idx) { return BytesScore::Score(L, idx); }
    static std::vector<std::uint8_t> Get(lua_State* L, int idx) {
        auto v = BytesScore::View(L, idx);
        // Copies the bytes, so the vector stays valid after the call, unlike the span form below.
        return {v.begin(), v.end()};
    }
    static int Push(lua_State* L, const std::vector<std::uint8_t>& v) { return BytesScore::Push(L, v); }
};

template <>
struct Stack<std::span<const std::uint8_t>> {
    static constexpr bool NILABLE = false;
    static int Score(lua_State* L, int idx) { return BytesScore::Score(L, idx); }
    static std::span<const std::uint8_t> Get(lua_State* L, int idx) { return BytesScore::View(L, idx); }
    static int Push(lua_State* L, std::span<const std::uint8_t> v) { return BytesScore::Push(L, v); }
};

// Plain-table value types: any table with the fields, new tables back.
struct FieldReader {
    // Raw reads: the fields of these tables are plain data, and a raw read cannot run a script's
    // metamethod while the host reads arguments or results.
    static double Number(lua_State* L, int idx, const char* field, const char* expected,
                         bool optional = false, double fallback = 0) {
        // The push moves every relative index by one, so idx has to be absolute; Stack<T>::Get
        // makes it so beforehand.
        lua_pushstring(L, field);
        lua_rawget(L, idx);
        int t = lua_type(L, -1);
        double v = fallback;
        if (t == LUA_TNUMBER) {
            // Only real numbers count; a numeric string such as "1" is refused. The fallback
            // covers a field that is absent, so an optional field holding a wrong type still
            // throws.
            v = lua_tonumber(L, -1);
        } else if (!(optional && t == LUA_TNIL)) {
            // Popped before throwing, so the failed read leaves the stack as it found it.
            lua_pop(L, 1);
            throw ArgError(idx, expected);
        }
        lua_pop(L, 1);
        return v;
    }
    static int TableScore(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE ? 3 : -1; }
    static void Check(lua_State* L, int idx, const char* expected) {
        if (lua_type(L, idx) != LUA_TTABLE) throw ArgError(idx, expected);
    }
    static void Set(lua_State* L, const char* field, double v) {
        lua_pushnumber(L, v);
        // The table lies just below the number, hence -2; the number is popped by the store.
        lua_setfield(L, -2, field);
    }
};

// The fields of each plain-table value type, in the order they are written. A field may be optional
// with a fallback (Color's alpha may be left out and means opaque, as Color.New(r, g, b) does).
template <typename T>
struct TableField {
    const char* name;
    // A member pointer lets one loop both read and write the fields of any listed type, as long as
    // the fields are floats.
    float T::*member;
    bool optional = false;
    float fallback = 0;
};

// Only declared here; a type counts as a plain-table value once it has a specialization with
// FIELDS. NAME is the text that argument errors show as the expected shape.
template <typename T>
struct TableFields;

template <>
struct TableFields<engine::Vector2> {
    static constexpr const char* NAME = "Vector2 {x=, y=}";
    static constexpr TableField<engine::Vector2> FIELDS[] = {{"x", &engine::Vector2::x},
                                                             {"y", &engine::Vector2::y}};
};

template <>
struct TableFields<engine::Vector3> {
    static constexpr const char* NAME = "Vector3 {x=, y=, z=}";
    static constexpr TableField<engine::Vector3> FIELDS[] = {
        {"x", &engine::Vector3::x}, {"y", &engine::Vector3::y}, {"z", &engine::Vector3::z}};
};

template <>
struct TableFields<engine::Quaternion> {
    static constexpr const char* NAME = "Quaternion {x=, y=, z=, w=}";
    static constexpr TableField<engine::Quaternion> FIELDS[] = {{"x", &engine::Quaternion::x},
                                                                {"y", &engine::Quaternion::y},
                                                                {"z", &engine::Quaternion::z},
                                                                {"w", &engine::Quaternion::w}};
};

template <>
struct TableFields<engine::Rect> {
    static constexpr const char* NAME = "Rect {x=, y=, width=, height=}";
    static constexpr TableField<engine::Rect> FIELDS[] = {{"x", &engine::Rect::x},
                                                          {"y", &engine::Rect::y},
                                                          {"width", &engine::Rect::width},
                                                          {"height", &engine::Rect::height}};
};

template <>
struct TableFields<engine::Color> {
    static constexpr const char* NAME = "Color {r=, g=, b=, a=}";
    // {r=1, g=0, b=0} therefore reads with a = 1, while leaving out r, g or b is an error.
    static constexpr TableField<engine::Color> FIELDS[] = {{"r", &engine::Color::r},
                                                           {"g", &engine::Color::g},
                                                           {"b", &engine::Color::b},
                                                           {"a", &engine::Color::a, true, 1.0f}};
};

// Any table with the fields, new tables back.
template <typename T>
    struct Stack < T,
    std::enable_if_t < requires {
    // Valid only for types with a TableFields specialization, so listing a type there is enough to
    // give it this Stack.
    TableFields<T>::FIELDS;
} >> {
    using Fields = TableFields<T>;
    static constexpr bool NILABLE = false;
    static constexpr const char* NAME = Fields::NAME;
    static int Score(lua_State * L, int idx) {
        // Only the table type is examined, so the same table scores 3 for both Vector2 and
        // Vector3. Overloads that differ only in such types are not told apart, and missing fields
        // surface in Get.
        return FieldReader::TableScore(L, idx);
    }
    static T Get(lua_State * L, int idx) {
        idx = Conversions::AbsIndex(L, idx);
        FieldReader::Check(L, idx, NAME);
        T v{};
        for (const auto& f : Fields::FIELDS) {
            v.*f.member =
                static_cast<float>(FieldReader::Number(L, idx, f.name, NAME, f.optional, f.fallback));
        }
        return v;
    }
    static int Push(lua_State * L, const T& v) {
        lua_createtable(L, 0, static_cast<int>(std::size(Fields::FIELDS)));
        // Optional fields are written too, so a pushed Color always carries its alpha.
        for (const auto& f : Fields::FIELDS) FieldReader::Set(L, f.name, v.*f.member);
        return 1;
    }
};

template <typename T>
struct Stack<std::optional<T>> {
    static constexpr bool NILABLE = true;
    // Nil scores 1, as it does for object pointers; any other value is judged by T alone.
    static int Score(lua_State* L, int idx) { return lua_isnoneornil(L, idx) ? 1 : Stack<T>::Score(L, idx); }
    static std::optional<T> Get(lua_State* L, int idx) {
        // Handled before T is asked, so nil becomes an empty optional even for a T that accepts
        // nil itself.
        if (lua_isnoneornil(L, idx)) return std::nullopt;
        return Stack<T>::Get(L, idx);
    }
    static int Push(lua_State* L, const std::optional<T>& v) {
        if (!v) {
            lua_pushnil(L);
            return 1;
        }
        return Stack<T>::Push(L, *v);
    }
};

// Arrays as 1-based tables. (A vector of bytes is bytes, above.)
template <typename T>
struct Stack<std::vector<T>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static constexpr bool NILABLE = false;
    // The elements are not examined here, so any table scores 3, and a wrong element is found only
    // by Get.
    static int Score(lua_State* L, int idx) { return FieldReader::TableScore(L, idx); }
    static std::vector<T> Get(lua_State* L, int idx) {
        // Each element is pushed above the table, which would shift a relative index.
        idx = Conversions::AbsIndex(L, idx);
        if (lua_type(L, idx) != LUA_TTABLE) throw ArgError(idx, "table");
        std::vector<T> out;
        // This is the raw length, without __len. In a table with holes, Lua may report any border,
        // so the elements after a hole can be left out.
        auto n = static_cast<int>(lua_objlen(L, idx));
        out.reserve(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            int top = lua_gettop(L);
            // Scoring the element first lets the error name the array argument rather than the
            // temporary slot that the element occupies.
            if (Stack<T>::Score(L, top) < 0) throw ArgError(idx, "array of matching elements");
            out.push_back(Stack<T>::Get(L, top));
            lua_pop(L, 1);
        }
        return out;
    }
    static int Push(lua_State* L, const std::vector<T>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        int i = 0;
        for (const auto& e : v) {
            Stack<T>::Push(L, e);
            // Takes exactly one value off the stack, so the element type has to push exactly one.
            // Indexes start at 1: {10, 20} is stored as t[1] = 10 and t[2] = 20.
            lua_rawseti(L, -2, ++i);
        }
        return 1;
    }
};

// Several results from one host function.
template <typename... T>
struct Stack<std::tuple<T...>> {
    // Tuples work only as results, having neither Score nor Get. The pushed counts are summed, so
    // an int and a string return 2 and an empty tuple returns 0.
    static int Push(lua_State* L, const std::tuple<T...>& v) {
        return std::apply(
            [L](const auto&... e) { return (0 + ... + Stack<std::decay_t<decltype(e)>>::Push(L, e)); }, v);
    }
};

// Host objects.
template <typename T>
struct ObjectScore {
    static int Score(lua_State* L, int idx) {
        int t = lua_type(L, idx);
        if (t == LUA_TNIL || t == LUA_TNONE) return 1;
        if (t != LUA_TUSERDATA) return -1;
        ObjectBox* box = ObjectBox::Test(L, idx);
        if (!box) return -1;
        // A destroyed object of an unrelated class scores 1 as well, since CastBox cannot cast it
        // any more.
        if (!box->IsAlive()) return 1;  // reads as null
        return CastBox<T>(box) ? 3 : -1;
    }
    // Null for nil and for destroyed objects; throws for anything that is not a T.
    static T* Pointer(lua_State* L, int idx, ObjectBox** boxOut = nullptr) {
        int t = lua_type(L, idx);
        if (t == LUA_TNIL || t == LUA_TNONE) return nullptr;
        ObjectBox* box = t == LUA_TUSERDATA ? ObjectBox::Test(L, idx) : nullptr;
        if (!box) throw ArgError(idx, BoundType<T>::Name());
        // Set even when the object turns out to be destroyed, but left untouched for nil, so
        // callers should test the returned pointer before using the box.
        if (boxOut) *boxOut = box;
        if (!box->IsAlive()) return nullptr;
        T* p = CastBox<T>(box);
        if (!p) throw ArgError(idx, BoundType<T>::Name());
        return p;
    }
};

template <typename T>
struct Stack<T*, std::enable_if_t<std::is_base_of_v<engine::Object, T>>> {
    using U = std::remove_const_t<T>;
    static constexpr bool NILABLE = true;
    static int Score(lua_State* L, int idx) { return ObjectScore<U>::Score(L, idx); }
    static T* Get(lua_State* L, int idx) { return ObjectScore<U>::Pointer(L, idx); }
    static int Push(lua_State* L, T* v) {
        // No owner is passed, so the userdata does not keep the object alive. The static type
        // matters only when the object's dynamic type has no bound class.
        ObjectBox::Push(L, const_cast<U*>(v), nullptr, typeid(U));
        return 1;
    }
};

template <typename T>
struct Stack<engine::Ref<T>> {
    static constexpr bool NILABLE = true;
    static int Score(lua_State* L, int idx) { return ObjectScore<T>::Score(L, idx); }
    static engine::Ref<T> Get(lua_State* L, int idx) {
        // Nil and destroyed objects both arrive as a Ref built from null.
        return engine::Ref<T>(ObjectScore<T>::Pointer(L, idx));
    }
    static int Push(lua_State* L, const engine::Ref<T>& v) {
        ObjectBox::Push(L, v.Get(), nullptr, typeid(T));
        return 1;
    }
};

template <typename T>
struct Stack<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<engine::Object, T>>> {
    static constexpr bool NILABLE = true;
    static int Score(lua_State* L, int idx) {
        int s = ObjectScore<T>::Score(L, idx);
        if constexpr (std::is_same_v<T, ByteArray>) {
            // A string can stand in for a ByteArray, but at 2 it loses to a parameter that takes
            // the string itself, which scores 3.
            if (s < 0 && lua_type(L, idx) == LUA_TSTRING) return 2;
        }
        return s;
    }
    static std::shared_ptr<T> Get(lua_State* L, int idx) {
        if constexpr (std::is_same_v<T, ByteArray>) {
            if (lua_type(L, idx) == LUA_TSTRING) {
                size_t len = 0;
                const char* s = lua_tolstring(L, idx, &len);
                return ByteArray::FromString(std::string_view(s, len));
            }
        }
        ObjectBox* box = nullptr;
        T* p = ObjectScore<T>::Pointer(L, idx, &box);
        // This also guards the line below: a non-null p means that Pointer has filled in box.
        if (!p) return nullptr;
        // A scene object the host owns cannot be handed over as shared ownership.
        if (!box->owner) throw ArgError(idx, "object created by a script");
        // The aliasing constructor shares the owner's reference count while pointing at the T, so
        // the object lives until both the script's box and the host have let go.
        return std::shared_ptr<T>(box->owner, p);
    }
    static int Push(lua_State* L, const std::shared_ptr<T>& v) {
        // Passing the owner along lets the userdata share ownership. If the object already has a
        // box without an owner, that box takes this one; a null pointer is pushed as nil.
        ObjectBox::Push(L, const_cast<std::remove_const_t<T>*>(v.get()),
                        std::const_pointer_cast<std::remove_const_t<T>>(v), typeid(T));
        return 1;
    }
};

}  // namespace rf::script
