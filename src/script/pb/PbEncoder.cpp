/*
 * Fills a protobuf message from a Lua table, writing each value through reflection. FromTable
 * starts a Writer at the root; its Message method looks up each key as a field name and hands the
 * value to Map, Repeated or Singular, and nested tables come back to Message one level deeper.
 * Integer, Number, Boolean, Bytes and Enum turn one stack value into a C++ value or throw PbError.
 * A chain of Path links goes down with the calls so that an error can name the exact spot.
 */
#include "script/pb/PbEncoder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "script/ByteArray.h"
#include "script/Conversions.h"
#include "script/ObjectBox.h"
#include "script/pb/PbError.h"

namespace rf::script {
namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

// Nesting deeper than this is a table that contains itself, not a message.
constexpr int MAX_DEPTH = 100;

const char* TypeName(lua_State* L, int idx) {
    return lua_typename(L, lua_type(L, idx));
}

// Where a value sits: a chain of fields, array indices and map keys, spelled out only for an error.
struct Path {
    // Points at a Path in a calling frame, so a Path must not outlive the call that made it.
    const Path* parent = nullptr;
    const FD* field = nullptr;
    int index = 0;              // array position, 1-based; 0 when none
    const char* key = nullptr;  // map key text; null when none

    // Builds the parent's text first and then adds its own part: links for field items, index 3
    // and field name give "items[3].name". The root link has no part of its own and gives an empty
    // string.
    std::string Text() const {
        std::string up = parent ? parent->Text() : "";
        if (field) up += (up.empty() ? "" : ".") + field->name();
        if (index) up += "[" + std::to_string(index) + "]";
        if (key) up += std::string("[") + key + "]";
        return up;
    }
};

// Holds only the Lua state. Message, path and depth travel as arguments, so the recursion has
// nothing to restore on return.
class Writer {
  public:
    explicit Writer(lua_State* L) : L(L) {}

    // The root has depth 0, and only entering a message adds one; arrays and maps in between do
    // not count. Depth 100 is still accepted and 101 throws, which ends the walk of a table that
    // contains itself. Fields are set on msg as they are met, without clearing it first.
    void Message(int idx, gp::Message& msg, const Path& path, int depth) {
        if (depth > MAX_DEPTH) throw PbError(Where(path) + "messages nested more than 100 deep");
        if (!lua_istable(L, idx)) {
            throw PbError(Where(path) + "expected a table for '" + msg.GetDescriptor()->full_name() +
                          "', got " + TypeName(L, idx));
        }
        // A negative index would refer to another slot as soon as the loop pushes its key and
        // value.
        idx = Conversions::AbsIndex(L, idx);
        lua_checkstack(L, 8);
        const gp::Descriptor* d = msg.GetDescriptor();
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            // Has to come before lua_tolstring, which would turn a number key into a string in
            // place and confuse the next lua_next.
            if (lua_type(L, -2) != LUA_TSTRING) {
                throw PbError(Where(path) + "field keys of '" + d->full_name() + "' must be strings, got " +
                              TypeName(L, -2));
            }
            size_t len = 0;
            const char* key = lua_tolstring(L, -2, &len);
            // Passing the length keeps a key with an embedded zero from matching a shorter field
            // name.
            const FD* f = d->FindFieldByName(std::string(key, len));
            if (!f) {
                throw PbError(Where(path) + "'" + d->full_name() + "' has no field '" +
                              std::string(key, len) + "'");
            }
            const Path fieldPath{&path, f};
            // Map fields are repeated as well, so this test must come first.
            if (f->is_map()) {
                Map(lua_gettop(L), msg, f, fieldPath, depth);
            } else if (f->is_repeated()) {
                Repeated(lua_gettop(L), msg, f, fieldPath, depth);
            } else {
                Singular(lua_gettop(L), msg, f, fieldPath, depth);
            }
            // Drops the value but keeps the key, from which lua_next finds the following pair.
            lua_pop(L, 1);
        }
    }

  private:
    // An empty path gives no prefix, so an error about the root table starts directly with its
    // message.
    static std::string Where(const Path& path) {
        const std::string text = path.Text();
        return text.empty() ? "" : "field '" + text + "': ";
    }

    void Repeated(int idx, gp::Message& msg, const FD* f, const Path& path, int depth) {
        if (!lua_istable(L, idx)) throw PbError(Where(path) + "expected an array, got " + TypeName(L, idx));
        // Only positions 1 to n are read. A nil among them reaches Add and throws as a value of
        // the wrong type.
        const int n = static_cast<int>(lua_objlen(L, idx));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, i);
            Add(lua_gettop(L), msg, f, Path{&path, nullptr, i}, depth);
            lua_pop(L, 1);
        }
    }

    void Map(int idx, gp::Message& msg, const FD* f, const Path& path, int depth) {
        if (!lua_istable(L, idx)) throw PbError(Where(path) + "expected a table, got " + TypeName(L, idx));
        const gp::Reflection* r = msg.GetReflection();
        const FD* keyField = f->message_type()->map_key();
        const FD* valueField = f->message_type()->map_value();
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            // Reflection treats a map as a repeated field of entry messages, so each pair adds one
            // entry whose key and value are then filled like ordinary fields.
            gp::Message* entry = r->AddMessage(&msg, f);
            const int top = lua_gettop(L);
            // Used only in error paths: cut to 63 characters, and left as "?" for a key that is
            // neither string nor number, such as a boolean.
            char keyText[64] = "?";
            if (lua_type(L, top - 1) == LUA_TSTRING) {
                std::snprintf(keyText, sizeof keyText, "%s", lua_tostring(L, top - 1));
            } else if (lua_type(L, top - 1) == LUA_TNUMBER) {
                // lua_tonumber leaves the key on the stack unchanged; lua_tostring would rewrite
                // it as a string and upset lua_next.
                std::snprintf(keyText, sizeof keyText, "%.14g", lua_tonumber(L, top - 1));
            }
            const Path at{&path, nullptr, 0, keyText};
            // The entry is not a message in the script's eyes, so depth stays the same here and
            // rises only if the value is itself a message.
            Singular(top - 1, *entry, keyField, at, depth);
            Singular(top, *entry, valueField, at, depth);
            lua_pop(L, 1);
        }
    }

    // Collects the value as 64 bits in v, with isUnsigned telling that they are to be read as
    // uint64, and narrows to T only after the range check. One path thus serves all four integer
    // field types.
    template <typename T>
    T Integer(int idx, const Path& path) {
        std::int64_t v = 0;
        bool isUnsigned = false;
        const int t = lua_type(L, idx);
        if (t == LUA_TNUMBER) {
            const double d = lua_tonumber(L, idx);
            // NaN differs from its own floor and fails the first test; infinity equals its floor
            // and needs the second.
            if (d != std::floor(d) || !std::isfinite(d)) {
                throw PbError(Where(path) + "expected an integer, got " + std::to_string(d));
            }
            // Both limits, 2^64 and -2^63, are exact doubles. Testing them first matters because
            // casting a double outside the target's range is undefined.
            if (d >= 18446744073709551616.0 || d < -9223372036854775808.0)
                throw PbError(Where(path) + "integer out of range");
            // From 2^63 up the value fits only uint64, so its bits are kept in v: 2^63 itself is
            // stored as the lowest int64 with isUnsigned set.
            if (d >= 9223372036854775808.0) {
                v = static_cast<std::int64_t>(static_cast<std::uint64_t>(d));
                isUnsigned = true;
            } else {
                v = static_cast<std::int64_t>(d);
            }
        } else if ((t != LUA_TSTRING && t != LUA_TYPE_CDATA) ||
                   !Conversions::ReadInteger(L, idx, v, isUnsigned)) {
            throw PbError(Where(path) + "expected an integer, got " + TypeName(L, idx));
        }
        // Range check in the widest form: negative values only for signed fields, and within T.
        if constexpr (std::is_signed_v<T>) {
            // Here v may look negative though the value is large. For an int64 field, 2^63
            // compares as greater than 2^63 - 1 and throws.
            if (isUnsigned &&
                static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                throw PbError(Where(path) + "integer out of range");
            }
            if (!isUnsigned && (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())) {
                throw PbError(Where(path) + "integer out of range");
            }
        } else {
            // Must precede the unsigned comparison, where -1 would turn into 2^64 - 1 and pass for
            // a uint64 field.
            if (!isUnsigned && v < 0) throw PbError(Where(path) + "expected a non-negative integer");
            if (static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) {
                throw PbError(Where(path) + "integer out of range");
            }
        }
        return static_cast<T>(v);
    }

    // The strict type test matters, as lua_tonumber by itself also accepts numeric strings and
    // gives 0 for other values.
    double Number(int idx, const Path& path) {
        if (lua_type(L, idx) != LUA_TNUMBER)
            throw PbError(Where(path) + "expected a number, got " + TypeName(L, idx));
        return lua_tonumber(L, idx);
    }

    // lua_toboolean by itself would take 0 or an empty string as true.
    bool Boolean(int idx, const Path& path) {
        if (lua_type(L, idx) != LUA_TBOOLEAN) {
            throw PbError(Where(path) + "expected a boolean, got " + TypeName(L, idx));
        }
        return lua_toboolean(L, idx) != 0;
    }

    // Copies by length, so embedded zeros survive. A Lua number is refused, not converted to text.
    std::string Bytes(int idx, const FD* f, const Path& path) {
        if (lua_type(L, idx) == LUA_TSTRING) {
            size_t len = 0;
            const char* s = lua_tolstring(L, idx, &len);
            return std::string(s, len);
        }
        // Only bytes fields take a byte array, not string fields. One whose object is no longer
        // alive falls through to the error below.
        if (f->type() == FD::TYPE_BYTES && lua_type(L, idx) == LUA_TUSERDATA) {
            const ObjectBox* box = ObjectBox::Test(L, idx);
            if (box && box->IsAlive()) {
                if (auto* b = dynamic_cast<ByteArray*>(box->object)) return b->ToString();
            }
        }
        throw PbError(Where(path) + "expected a string, got " + TypeName(L, idx));
    }

    int Enum(int idx, const FD* f, const Path& path) {
        const gp::EnumDescriptor* e = f->enum_type();
        if (lua_type(L, idx) == LUA_TSTRING) {
            // A string is looked up only as a name, so "2" is not taken as the number 2.
            const gp::EnumValueDescriptor* v = e->FindValueByName(lua_tostring(L, idx));
            if (!v)
                throw PbError(Where(path) + "'" + e->full_name() + "' has no value '" + lua_tostring(L, idx) +
                              "'");
            return v->number();
        }
        const int n = Integer<std::int32_t>(idx, path);
        // Closed enums (proto2) hold only their declared values; open ones (proto3) any number.
        if (e->file()->syntax() != gp::FileDescriptor::SYNTAX_PROTO3 && !e->FindValueByNumber(n)) {
            throw PbError(Where(path) + "'" + e->full_name() + "' has no value " + std::to_string(n));
        }
        return n;
    }

    // Sets one value, for plain fields and for the key and value of a map entry. The conversion
    // runs before the setter, so a bad scalar leaves its field untouched.
    void Singular(int idx, gp::Message& msg, const FD* f, const Path& path, int depth) {
        const gp::Reflection* r = msg.GetReflection();
        switch (f->cpp_type()) {
            case FD::CPPTYPE_INT32:
                r->SetInt32(&msg, f, Integer<std::int32_t>(idx, path));
                break;
            case FD::CPPTYPE_INT64:
                r->SetInt64(&msg, f, Integer<std::int64_t>(idx, path));
                break;
            case FD::CPPTYPE_UINT32:
                r->SetUInt32(&msg, f, Integer<std::uint32_t>(idx, path));
                break;
            case FD::CPPTYPE_UINT64:
                r->SetUInt64(&msg, f, Integer<std::uint64_t>(idx, path));
                break;
            case FD::CPPTYPE_DOUBLE:
                r->SetDouble(&msg, f, Number(idx, path));
                break;
            case FD::CPPTYPE_FLOAT:
                r->SetFloat(&msg, f, static_cast<float>(Number(idx, path)));
                break;
            case FD::CPPTYPE_BOOL:
                r->SetBool(&msg, f, Boolean(idx, path));
                break;
            case FD::CPPTYPE_ENUM:
                r->SetEnumValue(&msg, f, Enum(idx, f, path));
                break;
            case FD::CPPTYPE_STRING:
                r->SetString(&msg, f, Bytes(idx, f, path));
                break;
            case FD::CPPTYPE_MESSAGE:
                // MutableMessage creates the submessage even when the table is empty, so an empty
                // table still marks the field as set.
                Message(idx, *r->MutableMessage(&msg, f), path, depth + 1);
                break;
        }
    }

    // Same conversions as Singular, but appends to a repeated field; a new field type has to be
    // handled in both switches.
    void Add(int idx, gp::Message& msg, const FD* f, const Path& path, int depth) {
        const gp::Reflection* r = msg.GetReflection();
        switch (f->cpp_type()) {
            case FD::CPPTYPE_INT32:
                r->AddInt32(&msg, f, Integer<std::int32_t>(idx, path));
                break;
            case FD::CPPTYPE_INT64:
                r->AddInt64(&msg, f, Integer<std::int64_t>(idx, path));
                break;
            case FD::CPPTYPE_UINT32:
                r->AddUInt32(&msg, f, Integer<std::uint32_t>(idx, path));
                break;
            case FD::CPPTYPE_UINT64:
                r->AddUInt64(&msg, f, Integer<std::uint64_t>(idx, path));
                break;
            case FD::CPPTYPE_DOUBLE:
                r->AddDouble(&msg, f, Number(idx, path));
                break;
            case FD::CPPTYPE_FLOAT:
                r->AddFloat(&msg, f, static_cast<float>(Number(idx, path)));
                break;
            case FD::CPPTYPE_BOOL:
                r->AddBool(&msg, f, Boolean(idx, path));
                break;
            case FD::CPPTYPE_ENUM:
                r->AddEnumValue(&msg, f, Enum(idx, f, path));
                break;
            case FD::CPPTYPE_STRING:
                r->AddString(&msg, f, Bytes(idx, f, path));
                break;
            case FD::CPPTYPE_MESSAGE:
                Message(idx, *r->AddMessage(&msg, f), path, depth + 1);
                break;
        }
    }

    lua_State* L;
};

}  // namespace

// Starts with an empty path at depth 0. If a PbError is thrown, the fields written so far stay in
// msg, and required fields are not checked here.
void PbEncoder::FromTable(lua_State* L, int idx, gp::Message& msg) {
    Writer(L).Message(idx, msg, Path{}, 0);
}

}  // namespace rf::script
