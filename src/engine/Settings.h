#pragma once
// What the engine is configured with: folders, web trust, clock and frames, log. The programs built
// on it add their own (the client's are ClientSettings) and parse files and command lines themselves.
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
    std::filesystem::path caFile;  // extra trusted CA certificates (PEM)
    double connectTimeout = 10;  // seconds to wait for a connection
    double stallTimeout = 30;    // seconds a transfer may move no byte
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
    // $XDG_DATA_HOME/runeframe, else ~/.local/share/runeframe (empty when neither is known).
    static std::filesystem::path DefaultDataPath();
};

}  // namespace rf::engine
