#pragma once
// Builds the client's settings from defaults, a TOML file and the command line, in that order of precedence.
// Other programs reuse it: AddOptions puts the shared options on their own CLI::App.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "client/context/ClientSettings.h"

namespace CLI {
class App;
}

namespace rf {

class SettingsParser {
  public:
    struct Outcome {
        std::optional<ClientSettings> settings;  // set when the program should run
        std::string message;                     // the error, or the help text
        int exitCode = 0;                        // 2 for a bad command line or config file
    };

    explicit SettingsParser(ClientSettings defaults);
    ~SettingsParser();
    SettingsParser(const SettingsParser&) = delete;
    SettingsParser& operator=(const SettingsParser&) = delete;

    // Adds the options shared by the programs; clientOnly adds --skip-update and --dump-scene too.
    void AddOptions(CLI::App& app, bool clientOnly = true);
    // After app.parse(): reads the config file (if any) and lays the command line over it.
    // Returns the error message on failure.
    std::optional<std::string> Finish(ClientSettings& out) const;

    // The whole client command line in one call.
    static Outcome Parse(int argc, const char* const* argv, const std::filesystem::path& defaultApp,
                         std::string_view programName = "runeframe");
    // Lays a TOML document over settings; the error names the key and the expected type.
    static std::optional<std::string> ApplyToml(std::string_view text, std::string_view sourceName,
                                                ClientSettings& settings);
    static std::optional<std::string> ApplyTomlFile(const std::filesystem::path& file,
                                                    ClientSettings& settings);

  private:
    struct Given;
    ClientSettings defaults_;
    Given* given_;
};

}  // namespace rf
