#pragma once
// Script folders and the script list's server names, fixed once at first use.
#include <string>

namespace rf {

struct LuaConst {
    static const std::string& luaDir();
    static const std::string& scrivletDir();
    static constexpr const char* osDir = "Android";
    static const std::string& luaResDir();
    static const std::string& zbsDir();
    static constexpr bool openLuaSocket = true;
    static constexpr bool openLuaDebugger = false;
    static constexpr const char* FileFtpPath = "LuaScripts/";
    static constexpr const char* FileName = "LuaScripts.dat";
};

}  // namespace rf
