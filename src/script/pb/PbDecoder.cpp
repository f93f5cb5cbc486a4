/*
 * Turns protobuf messages into Lua tables through descriptors and reflection. Decode finds the
 * type in the pool, parses the bytes into a dynamic message, checks required fields and passes the
 * result to PushTable. PushTable visits the declared fields in order and stores each under its
 * name, using PushSingular for single values and map entries and PushElement for array items. Both
 * call PushTable again for nested messages, so the recursion follows the shape of the data, and
 * each helper leaves exactly one new value on the stack.
 */
#include "script/pb/PbDecoder.h"

#include <cinttypes>
#include <cstdio>
#include <string>

#include "script/pb/PbError.h"
#include "script/pb/PbPool.h"

namespace rf::script {
namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

// A double holds every integer up to 2^53 in magnitude but not beyond: 2^53 + 1 has no double of
// its own.
constexpr std::int64_t EXACT = std::int64_t{1} << 53;

// The Lua type depends on the value: 9007199254740992 arrives as a number, 9007199254740993 as the
// string "9007199254740993". A script reading a 64-bit field has to cope with both.
void PushInt64(lua_State* L, std::int64_t v) {
    if (v >= -EXACT && v <= EXACT) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
    } else {
        // The longest text, "-9223372036854775808", takes 20 characters plus the terminator.
        char text[24];
        const int n = std::snprintf(text, sizeof text, "%" PRId64, v);
        lua_pushlstring(L, text, static_cast<size_t>(n));
    }
}

void PushUInt64(lua_State* L, std::uint64_t v) {
    if (v <= static_cast<std::uint64_t>(EXACT)) {
        lua_pushnumber(L, static_cast<lua_Number>(v));
    } else {
        char text[24];
        const int n = std::snprintf(text, sizeof text, "%" PRIu64, v);
        lua_pushlstring(L, text, static_cast<size_t>(n));
    }
}

// An undeclared number can come from data written with a newer schema, so it is passed on as a
// number instead of failing.
void PushEnum(lua_State* L, const FD* f, int number) {
    const gp::EnumValueDescriptor* v = f->enum_type()->FindValueByNumber(number);
    if (v) {
        lua_pushlstring(L, v->name().data(), v->name().size());
    } else {
        lua_pushnumber(L, number);
    }
}

// Reads the field whether or not it is set; for an unset scalar reflection returns the default.
// PushTable filters out the fields that must be left out when unset.
void PushSingular(lua_State* L, const gp::Message& msg, const FD* f) {
    const gp::Reflection* r = msg.GetReflection();
    switch (f->cpp_type()) {
        case FD::CPPTYPE_INT32:
            lua_pushnumber(L, r->GetInt32(msg, f));
            break;
        case FD::CPPTYPE_INT64:
            PushInt64(L, r->GetInt64(msg, f));
            break;
        case FD::CPPTYPE_UINT32:
            lua_pushnumber(L, r->GetUInt32(msg, f));
            break;
        case FD::CPPTYPE_UINT64:
            PushUInt64(L, r->GetUInt64(msg, f));
            break;
        case FD::CPPTYPE_DOUBLE:
            lua_pushnumber(L, r->GetDouble(msg, f));
            break;
        case FD::CPPTYPE_FLOAT:
            lua_pushnumber(L, r->GetFloat(msg, f));
            break;
        case FD::CPPTYPE_BOOL:
            lua_pushboolean(L, r->GetBool(msg, f));
            break;
        case FD::CPPTYPE_ENUM:
            PushEnum(L, f, r->GetEnumValue(msg, f));
            break;
        case FD::CPPTYPE_STRING: {
            // The returned reference may point into the message or at scratch, so scratch has to
            // live until lua_pushlstring has copied the bytes.
            std::string scratch;
            const std::string& s = r->GetStringReference(msg, f, &scratch);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case FD::CPPTYPE_MESSAGE:
            PbDecoder::PushTable(L, r->GetMessage(msg, f));
            break;
    }
}

// The counterpart of PushSingular for item i of a repeated field, counted from 0; reflection has
// separate getters for the two cases.
void PushElement(lua_State* L, const gp::Message& msg, const FD* f, int i) {
    const gp::Reflection* r = msg.GetReflection();
    switch (f->cpp_type()) {
        case FD::CPPTYPE_INT32:
            lua_pushnumber(L, r->GetRepeatedInt32(msg, f, i));
            break;
        case FD::CPPTYPE_INT64:
            PushInt64(L, r->GetRepeatedInt64(msg, f, i));
            break;
        case FD::CPPTYPE_UINT32:
            lua_pushnumber(L, r->GetRepeatedUInt32(msg, f, i));
            break;
        case FD::CPPTYPE_UINT64:
            PushUInt64(L, r->GetRepeatedUInt64(msg, f, i));
            break;
        case FD::CPPTYPE_DOUBLE:
            lua_pushnumber(L, r->GetRepeatedDouble(msg, f, i));
            break;
        case FD::CPPTYPE_FLOAT:
            lua_pushnumber(L, r->GetRepeatedFloat(msg, f, i));
            break;
        case FD::CPPTYPE_BOOL:
            lua_pushboolean(L, r->GetRepeatedBool(msg, f, i));
            break;
        case FD::CPPTYPE_ENUM:
            PushEnum(L, f, r->GetRepeatedEnumValue(msg, f, i));
            break;
        case FD::CPPTYPE_STRING: {
            std::string scratch;
            const std::string& s = r->GetRepeatedStringReference(msg, f, i, &scratch);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case FD::CPPTYPE_MESSAGE:
            PbDecoder::PushTable(L, r->GetRepeatedMessage(msg, f, i));
            break;
    }
}

}  // namespace

void PbDecoder::PushTable(lua_State* L, const gp::Message& msg) {
    // Nesting is bounded by the parser's recursion limit; each level needs a few slots.
    if (!lua_checkstack(L, 6)) throw PbError("message nested too deep for the Lua stack");
    const gp::Descriptor* d = msg.GetDescriptor();
    const gp::Reflection* r = msg.GetReflection();
    const int count = d->field_count();
    lua_createtable(L, 0, count);
    for (int k = 0; k < count; ++k) {
        const FD* f = d->field(k);
        // The name goes on the stack before the value, the order lua_rawset needs at the end of
        // the loop body.
        lua_pushlstring(L, f->name().data(), f->name().size());
        // A map field also counts as repeated, so testing is_repeated first would give an array of
        // entries.
        if (f->is_map()) {
            const int n = r->FieldSize(msg, f);
            lua_createtable(L, 0, n);
            const FD* keyField = f->message_type()->map_key();
            const FD* valueField = f->message_type()->map_value();
            for (int i = 0; i < n; ++i) {
                // Reflection shows a map as a list of entry messages. Integer keys get the same
                // treatment as values, so a 64-bit key beyond 2^53 becomes a string key.
                const gp::Message& entry = r->GetRepeatedMessage(msg, f, i);
                PushSingular(L, entry, keyField);
                PushSingular(L, entry, valueField);
                lua_rawset(L, -3);
            }
        } else if (f->is_repeated()) {
            const int n = r->FieldSize(msg, f);
            lua_createtable(L, n, 0);
            for (int i = 0; i < n; ++i) {
                PushElement(L, msg, f, i);
                // Protobuf counts items from 0, Lua arrays from 1.
                lua_rawseti(L, -2, i + 1);
            }
        } else if ((f->cpp_type() == FD::CPPTYPE_MESSAGE || f->containing_oneof()) && !r->HasField(msg, f)) {
            // Removes the name pushed above, leaving the table on top for the next field. A proto3
            // optional sits in a oneof of its own, so an unset "optional int32 x" gets no key,
            // while an unset plain "int32 y" gives y = 0.
            lua_pop(L, 1);
            continue;
        } else {
            PushSingular(L, msg, f);
        }
        lua_rawset(L, -3);
    }
}

void PbDecoder::Decode(lua_State* L, PbPool& pool, std::string_view type,
                       std::span<const std::uint8_t> bytes) {
    // Parsing and both checks finish before anything is pushed, so a PbError thrown by this method
    // itself leaves the Lua stack as it was.
    const gp::Descriptor* d = pool.Require(type, "pb.decode");
    auto msg = pool.New(d);
    // The parser takes its length as an int, so larger input is refused before the cast. The
    // partial parse accepts missing required fields, which lets the check below report them by
    // name.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX) ||
        !msg->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
        throw PbError("pb.decode: the bytes are not a valid '" + d->full_name() + "' message");
    }
    if (!msg->IsInitialized()) {
        throw PbError("pb.decode: '" + d->full_name() +
                      "' is missing required fields: " + msg->InitializationErrorString());
    }
    PushTable(L, *msg);
}

}  // namespace rf::script
