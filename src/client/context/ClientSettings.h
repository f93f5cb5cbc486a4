#pragma once
// Everything a client run is configured with: the engine's settings (folders, clock, frames, log,
// web trust) and the client's own (download host, web login page, scrambling key, frame limit, update
// switch, scene dump). Defaults, then a TOML file, then the command line (boot/SettingsParser). Hosts
// and keys are settings: nothing host-specific or secret is compiled in.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Settings.h"

namespace rf {

struct ClientSettings : engine::Settings {
    // [server]
    std::string downloadHost;  // HOST[:PORT]; "" = none configured
    std::string webloginUrl;
    // [net]
    // The game server's one-byte stream key; every value 0..255 is a key (0 leaves the stream as is).
    static constexpr std::uint32_t DEFAULT_XOR_KEY = 0x6B;
    // The largest frame (header included) the client takes from the game server.
    static constexpr std::uint64_t DEFAULT_MAX_FRAME = 16ull * 1024 * 1024;
    std::uint32_t xorKey = DEFAULT_XOR_KEY;
    std::uint64_t maxFrame = DEFAULT_MAX_FRAME;
    // Command line only.
    bool skipUpdate = false;
    std::filesystem::path dumpScene;
    std::filesystem::path inputFile;  // the headless input script (--input)
    std::filesystem::path configFile;

    // The defaults of a real run: the default data folder and the given application folder.
    static ClientSettings Defaults(const std::filesystem::path& defaultApp) {
        ClientSettings settings;
        settings.dataPath = DefaultDataPath();
        settings.appPath = defaultApp;
        return settings;
    }
};

}  // namespace rf
