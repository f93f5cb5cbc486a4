/*
 * Builds the script folder paths together and hands out references to them. Each accessor goes
 * through Get(), which takes one Values from the current ClientContext, so they read the same set.
 */
#include "client/boot/LuaConst.h"

#include "client/context/ClientContext.h"
#include "engine/Paths.h"

namespace rf {
namespace {

struct Values {
    std::string luaDir, scrivletDir, luaResDir, zbsDir;
    Values() {
        const std::string data = engine::Paths::dataPath();
        luaDir = data + "/Runeframe/Lua";
        scrivletDir = data + "/Runeframe/Scrivlet/Lua";
        luaResDir = engine::Paths::persistentDataPath() + "/" + LuaConst::osDir + "/Lua";
        // Needs luaResDir to be built already: with a persistent path of /p, luaResDir is
        // /p/Android/Lua and this is /p/Android/Lua/mobdebug/.
        zbsDir = luaResDir + "/mobdebug/";
    }
};

// Fixed at first use in a run, from that run's folders.
const Values& Get() {
    return ClientContext::Current().Get<Values>();
}

}  // namespace

const std::string& LuaConst::luaDir() {
    return Get().luaDir;
}
const std::string& LuaConst::scrivletDir() {
    return Get().scrivletDir;
}
const std::string& LuaConst::luaResDir() {
    return Get().luaResDir;
}
const std::string& LuaConst::zbsDir() {
    return Get().zbsDir;
}

}  // namespace rf
