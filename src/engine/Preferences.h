#pragma once
// The key-value store for small persistent flags. One JSON file in the persistent data folder, replaced
// atomically on Save (and on engine shutdown when something changed). A value keeps its kind: GetInt of
// a key stored as a string gives the default.
#include <filesystem>
#include <string>

namespace rf::engine {

class Services;

class Preferences {
  public:
    static constexpr const char* FILE_NAME = "preferences.json";

    static int GetInt(const std::string& key, int defaultValue = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the file when a folder is set; false (and an error in the log) when that failed.
    static bool Save();

    // Reads folder/preferences.json; a missing file starts empty, a corrupt one logs a warning and
    // starts empty. An empty folder keeps the store in memory only.
    static void Load(const std::filesystem::path& folder);
    static bool IsDirty();
    static std::filesystem::path FilePath();  // empty when in memory only
    // Forgets everything without writing.
    static void Reset();

  private:
    friend class Engine;
    // Lists the store among the services and loads it from folder (empty: in memory only).
    static void Install(Services& services, const std::filesystem::path& folder);
};

}  // namespace rf::engine
