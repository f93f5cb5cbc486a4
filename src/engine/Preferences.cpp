/*
 * Keeps typed key-value pairs in one JSON object held by the running engine's services. Getters go
 * through Lookup and fall back to the default when the key is missing or its kind differs; setters
 * go through Put, which marks the store dirty. Changes stay in memory until Save writes the whole
 * object. Install lists the store and then calls Load, which drops the current contents before
 * reading the file.
 */
#include "engine/Preferences.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <system_error>

#include "engine/AtomicFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Services.h"

namespace rf::engine {
namespace {

struct PreferenceState {
    nlohmann::json values = nlohmann::json::object();
    std::filesystem::path file;
    bool dirty = false;
};

PreferenceState& State() {
    return Engine::RunServices().Get<PreferenceState>();
}

// The pointer leads into the live store, so use it before anything changes or replaces the values;
// null means no such key.
const nlohmann::json* Lookup(const std::string& key) {
    auto& values = State().values;
    auto it = values.find(key);
    return it == values.end() ? nullptr : &*it;
}

void Put(const std::string& key, nlohmann::json value) {
    auto& s = State();
    s.values[key] = std::move(value);
    s.dirty = true;
}

}  // namespace

int Preferences::GetInt(const std::string& key, int defaultValue) {
    const nlohmann::json* v = Lookup(key);
    if (!v || !v->is_number_integer()) return defaultValue;
    // The parser stores non-negative integers as unsigned, while SetInt stores signed ones, so
    // both forms are range-checked. A file value of 3000000000 exceeds 2147483647 and gives the
    // default instead of wrapping.
    if (v->is_number_unsigned()) {
        auto u = v->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ? defaultValue
                                                                               : static_cast<int>(u);
    }
    auto i = v->get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return defaultValue;
    return static_cast<int>(i);
}

void Preferences::SetInt(const std::string& key, int value) {
    Put(key, value);
}

float Preferences::GetFloat(const std::string& key, float defaultValue) {
    const nlohmann::json* v = Lookup(key);
    if (!v || !v->is_number_float()) return defaultValue;
    return static_cast<float>(v->get<double>());
}

void Preferences::SetFloat(const std::string& key, float value) {
    // JSON has no NaN or infinity; such a value would come back as null, so it is not stored.
    if (!std::isfinite(value)) {
        Log::Warning("Preferences: \"" + key + "\" not stored: the value is not a finite number");
        return;
    }
    // Stored as a floating-point number even when whole: 2.0f is written as 2.0, so GetFloat still
    // accepts it after a reload.
    Put(key, static_cast<double>(value));
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) {
    const nlohmann::json* v = Lookup(key);
    if (!v || !v->is_string()) return defaultValue;
    return v->get<std::string>();
}

void Preferences::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

bool Preferences::HasKey(const std::string& key) {
    return Lookup(key) != nullptr;
}

void Preferences::DeleteKey(const std::string& key) {
    auto& s = State();
    // Erasing a missing key removes nothing and leaves the dirty flag alone.
    if (s.values.erase(key) > 0) s.dirty = true;
}

void Preferences::DeleteAll() {
    auto& s = State();
    if (!s.values.empty()) s.dirty = true;
    s.values = nlohmann::json::object();
}

bool Preferences::Save() {
    auto& s = State();
    // In memory only there is nothing to write, which counts as success; the dirty flag stays as
    // it was.
    if (s.file.empty()) return true;
    try {
        // Strings from scripts may carry bytes that are not UTF-8; they are written replaced, not refused.
        WriteFileAtomic(s.file,
                        s.values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    } catch (const std::exception& e) {
        Log::Error(std::string("Preferences not saved: ") + e.what());
        return false;
    }
    // Cleared only after the write succeeded, so a failed save still counts as unsaved.
    s.dirty = false;
    return true;
}

void Preferences::Load(const std::filesystem::path& folder) {
    Reset();
    auto& s = State();
    if (folder.empty()) return;
    // Set before the existence check, so a first Save can create the file.
    s.file = folder / FILE_NAME;
    std::error_code error;
    if (!std::filesystem::exists(s.file, error)) return;
    try {
        nlohmann::json parsed = nlohmann::json::parse(ReadFileBytes(s.file));
        // Valid JSON such as [1, 2] parses but cannot hold keys, so it takes the same path as a
        // corrupt file.
        if (!parsed.is_object()) throw std::runtime_error("not a JSON object");
        s.values = std::move(parsed);
    } catch (const std::exception& e) {
        Log::Warning("Preferences file " + s.file.string() + " could not be read (" + e.what() +
                     "); starting with empty preferences");
        s.values = nlohmann::json::object();
    }
}

bool Preferences::IsDirty() {
    return State().dirty;
}

std::filesystem::path Preferences::FilePath() {
    return State().file;
}

void Preferences::Install(Services& services, const std::filesystem::path& folder) {
    // Load reaches the store through State(), so it has to be listed first.
    services.Add<PreferenceState>();
    Load(folder);
}

void Preferences::Reset() {
    State() = PreferenceState{};
}

}  // namespace rf::engine
