#pragma once
// Framework settings fixed for the build; scripts read them through read-only properties.
#include <string>

namespace rf {

struct AppConst {
    static constexpr bool DebugMode = true;
    static constexpr bool ExampleMode = true;
    static constexpr bool UpdateMode = false;
    static constexpr bool LuaByteMode = false;
    // Scripts always come from plain files, never from script bundles.
    static constexpr bool LuaBundleMode = false;
    static constexpr int TimerInterval = 1;
    static constexpr int GameFrameRate = 30;
    static constexpr const char* AppName = "Runeframe";
    static constexpr const char* LuaTempDir = "Lua/";
    static constexpr const char* AppPrefix = "Runeframe_";
    static constexpr const char* ExtName = ".abpak";
    // The engine's fixed name of the application package's read-only data folder.
    static constexpr const char* AssetDir = "StreamingAssets";
    static constexpr const char* WebUrl = "http://localhost:6688/";
    // The application data path followed by "/Runeframe".
    static std::string FrameworkRoot();
};

}  // namespace rf
