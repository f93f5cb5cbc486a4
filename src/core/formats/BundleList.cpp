/*
 * Reads and writes the JSON bundle container and computes the crc of a file's bytes. Parse turns
 * the text into a JSON tree, and ReadRecord takes each bundle's members from it through a key
 * lookup that ignores case. The helpers report bad input by throwing; Parse catches that and hands
 * the message to its caller. Write builds the text itself and takes only quoting and escaping from
 * the JSON library.
 */
#include "core/formats/BundleList.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace rf::core {
namespace {

using nlohmann::json;

bool SameKey(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal is given no end for b and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const json* Field(const json& object, std::string_view key) {
    // Takes the first match in the object's own order. The library sorts keys by byte value, so
    // with both "Name" and "name" present the capitalised one wins.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (SameKey(it.key(), key)) return &it.value();
    return nullptr;
}

// Accepts a float with a whole value, so 3.0 reads as 3 while 3.5 throws. An unsigned number above
// the signed range keeps its 64 bits and comes out negative.
std::int64_t Integer(const json& value, const char* key) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_unsigned()) return static_cast<std::int64_t>(value.get<std::uint64_t>());
    if (value.is_number_float()) {
        double d = value.get<double>();
        if (d == static_cast<double>(static_cast<std::int64_t>(d))) return static_cast<std::int64_t>(d);
    }
    throw std::runtime_error(std::string("\"") + key + "\" is not an integer");
}

std::vector<std::string> Strings(const json& value, const char* key) {
    if (!value.is_array()) throw std::runtime_error(std::string("\"") + key + "\" is not an array");
    std::vector<std::string> out;
    for (const json& e : value) {
        if (!e.is_string()) throw std::runtime_error(std::string("\"") + key + "\" holds a non-string");
        out.push_back(e.get<std::string>());
    }
    return out;
}

BundleInfo ReadRecord(const std::string& key, const json& object) {
    if (!object.is_object()) throw std::runtime_error("bundle \"" + key + "\" is not an object");
    BundleInfo info;
    // The key in the container stands in when the record has no "name".
    info.name = key;
    if (const json* v = Field(object, "name")) {
        if (!v->is_string()) throw std::runtime_error("\"name\" is not a string");
        info.name = v->get<std::string>();
    }
    // Members differ in strictness: a "path" or "late" of the wrong type is passed over and keeps
    // its default, while a wrong "crc" or "size", null included, throws and fails the whole
    // container.
    if (const json* v = Field(object, "path"); v && v->is_string()) info.path = v->get<std::string>();
    if (const json* v = Field(object, "crc")) info.crc = Integer(*v, "crc");
    if (const json* v = Field(object, "size")) info.size = Integer(*v, "size");
    if (const json* v = Field(object, "late"); v && v->is_boolean()) info.late = v->get<bool>();
    // Null counts as an absent list, here and for the dependencies.
    if (const json* v = Field(object, "assets"); v && !v->is_null()) info.assets = Strings(*v, "assets");
    if (const json* v = Field(object, "dependencies"); v && !v->is_null())
        info.dependencies = Strings(*v, "dependencies");
    return info;
}

}  // namespace

std::optional<BundleContainer> BundleContainer::Parse(std::string_view text, std::string* error) {
    // Taken off before the blank test, so a lone byte order mark also reads as no list.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    // True for empty text too. error is left untouched, which is how a caller tells this case from
    // a failure if it cleared the string beforehand.
    if (std::all_of(text.begin(), text.end(), blank)) return std::nullopt;
    try {
        json doc = json::parse(text);
        if (!doc.is_object()) throw std::runtime_error("not a JSON object");
        BundleContainer out;
        if (const json* v = Field(doc, "version"); v && v->is_string()) out.version = v->get<std::string>();
        if (const json* bundles = Field(doc, "bundles"); bundles && !bundles->is_null()) {
            if (!bundles->is_object()) throw std::runtime_error("\"bundles\" is not an object");
            for (auto it = bundles->begin(); it != bundles->end(); ++it)
                out.bundles[it.key()] = ReadRecord(it.key(), it.value());
        }
        return out;
    } catch (const std::exception& e) {
        // Catches the library's parse errors as well as the ones thrown above; one bad record
        // discards the records already read.
        if (error) *error = e.what();
        return std::nullopt;
    }
}

std::string BundleContainer::Write(bool withBom) const {
    // Written by hand rather than through a JSON object so the members keep their order.
    auto quote = [](const std::string& s) { return json(s).dump(); };
    auto list = [&](const std::vector<std::string>& items, const char* indent) {
        if (items.empty()) return std::string("[]");
        std::string out = "[\n";
        for (std::size_t i = 0; i < items.size(); ++i) {
            out += std::string(indent) + "  " + quote(items[i]);
            out += i + 1 < items.size() ? ",\n" : "\n";
        }
        // The closing bracket lines up with the member that holds the list, while items sit two
        // spaces deeper.
        return out + indent + "]";
    };
    std::string out = withBom ? "\xEF\xBB\xBF" : "";
    out += "{\n  \"version\": " + quote(version) + ",\n  \"bundles\": {";
    if (bundles.empty()) {
        out += "}\n}";
        return out;
    }
    out += "\n";
    std::size_t n = 0;
    for (const auto& [key, b] : bundles) {
        out += "    " + quote(key) + ": {\n";
        out += "      \"name\": " + quote(b.name) + ",\n";
        out += "      \"path\": " + quote(b.path) + ",\n";
        out += "      \"crc\": " + std::to_string(b.crc) + ",\n";
        out += "      \"size\": " + std::to_string(b.size) + ",\n";
        out += std::string("      \"late\": ") + (b.late ? "true" : "false") + ",\n";
        out += "      \"assets\": " + list(b.assets, "      ") + ",\n";
        out += "      \"dependencies\": " + list(b.dependencies, "      ") + "\n";
        // n already counts this record when it is compared, so the last one gets no comma, which
        // JSON would not allow.
        out += ++n < bundles.size() ? "    },\n" : "    }\n";
    }
    out += "  }\n}";
    return out;
}

std::int64_t BundleContainer::CrcOf(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::uint64_t value = 0;
    // Goes from byte 7 down so that digest[0] ends up lowest: a digest starting 01 followed by
    // seven 00 bytes gives 1. A byte 7 of 0x80 or more makes the result negative.
    for (int i = 7; i >= 0; --i) value = (value << 8) | digest[i];
    return static_cast<std::int64_t>(value);
}

}  // namespace rf::core
