/*
 * Checks JSON values against the shape a field expects and words the errors. ReadNumbers does the
 * work for object-like values such as vectors and colours, and reports each failure through the
 * context's Fail, whose false result goes straight back to the caller.
 */
#include "engine/scenes/FieldCodec.h"

namespace rf::engine {

const char* JsonTypeName(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "a binary value";
    }
}

std::string WrongType(const char* expected, const nlohmann::json& got) {
    return std::string("expected ") + expected + ", got " + JsonTypeName(got);
}

bool ReadNumbers(const nlohmann::json& in, std::initializer_list<std::pair<const char*, float*>> members,
                 const char* expected, FieldReadContext& ctx) {
    if (!in.is_object()) return ctx.Fail(WrongType(expected, in));
    // Slots are written as each member passes, so a failure can leave earlier ones changed: {"x":
    // 1} read as a two-member vector sets x, then fails on y. Use the result only after true.
    for (const auto& [name, slot] : members) {
        auto it = in.find(name);
        if (it == in.end())
            return ctx.Fail(std::string("expected ") + expected + ", \"" + name + "\" is missing");
        if (!it->is_number())
            return ctx.Fail(std::string("\"") + name + "\" must be a number, got " + JsonTypeName(*it));
        *slot = it->get<float>();
    }
    // Every expected member was found by now, so a different size means extra keys. With x and y
    // expected, {"x": 1, "y": 2, "z": 3} has 3 members against 2, and the scan names "z" in the
    // error.
    if (in.size() != members.size()) {
        for (auto it = in.begin(); it != in.end(); ++it) {
            bool known = false;
            for (const auto& member : members) known = known || it.key() == member.first;
            if (!known) return ctx.Fail(std::string("expected ") + expected + ", got \"" + it.key() + "\"");
        }
    }
    return true;
}

bool FieldCodec<Color>::Read(const nlohmann::json& in, Color& v, FieldReadContext& ctx) {
    // Without "a", only three members are asked for, since asking for four would fail on the
    // missing one. A value that is no object falls through to the call below, which reports its
    // type.
    if (in.is_object() && !in.contains("a")) {
        v.a = 1.0f;
        return ReadNumbers(in, {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}},
                           "a colour {\"r\", \"g\", \"b\", \"a\"}", ctx);
    }
    return ReadNumbers(in, {{"r", &v.r}, {"g", &v.g}, {"b", &v.b}, {"a", &v.a}},
                       "a colour {\"r\", \"g\", \"b\", \"a\"}", ctx);
}

}  // namespace rf::engine
