#pragma once
// Everything a run is configured with. Defaults, then a TOML file, then the command line (see
// SettingsParser). Nothing host-specific or secret is compiled in: hosts and keys are settings.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Log.h"
#include "engine/Time.h"

namespace rf::engine {

struct Settings {
    // [paths]
    std::filesystem::path dataPath;  // persistent data folder; empty: none (tests), the parser fills it
    std::filesystem::path appPath;   // application package folder (read-only data)
    // [server]
    std::string downloadHost;      // HOST[:PORT]; "" = none configured
    std::filesystem::path caFile;  // extra trusted CA certificates (PEM)
    std::string webloginUrl;
    double connectTimeout = 10;  // seconds to wait for a connection
    double stallTimeout = 30;    // seconds a transfer may move no byte
    // [net]
    std::uint32_t xorKey = 0;    // one-byte stream key; 0 = not set
    std::uint64_t maxFrame = 0;  // largest frame accepted; 0 = not set
    // [run]
    EClockMode clock = EClockMode::Real;
    int fps = 0;               // fixes the frame rate for the run; 0 = not fixed
    std::uint64_t frames = 0;  // stop after this many frames; 0 = no limit
    double seconds = 0;        // stop after this much unscaled time; 0 = no limit
    bool offline = false;
    int screenWidth = 1280;  // the screen the canvases scale to (--screen WxH)
    int screenHeight = 720;
    std::string urlOpener;  // program run with a URL as its one argument; "" = only log it
    // [log]
    std::filesystem::path logFile;
    ELogLevel logLevel = ELogLevel::Info;
    // Command line only.
    bool skipUpdate = false;
    std::filesystem::path dumpScene;
    std::filesystem::path inputFile;  // the headless input script (--input)
    std::filesystem::path configFile;

    // $XDG_DATA_HOME/runeframe, else ~/.local/share/runeframe (empty when neither is known).
    static std::filesystem::path DefaultDataPath();
    // The defaults of a real run: the default data folder and the given application folder.
    static Settings Defaults(const std::filesystem::path& defaultApp);
};

}  // namespace rf::engine
