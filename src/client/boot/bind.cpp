// The boot layer as the scripts see it: Main, the game manager, the framework settings and the
// framework managers they reach through LuaHelper.
#include "client/boot/AppConst.h"
#include "client/boot/Bindings.h"
#include "client/boot/GameManager.h"
#include "client/boot/LuaConst.h"
#include "client/boot/LuaManager.h"
#include "client/boot/Main.h"
#include "client/boot/NetworkManager.h"
#include "client/boot/ObjectPoolManager.h"
#include "client/bridge/Util.h"
#include "script/Class.h"
#include "script/FunctionRef.h"
#include "script/State.h"
#include "script/VarArgs.h"

namespace rf {

using script::Class;

namespace {

Main::EState GetMainState() {
    return Main::state;
}
void SetMainState(Main::EState s) {
    Main::state = s;
}
bool GetInitialize() {
    return GameManager::initialize;
}

template <auto V>
auto Read() {
    return V;
}
std::string FrameworkRoot() {
    return AppConst::FrameworkRoot();
}
std::string AppName() {
    return AppConst::AppName;
}
std::string LuaTempDir() {
    return AppConst::LuaTempDir;
}
std::string AppPrefix() {
    return AppConst::AppPrefix;
}
std::string ExtName() {
    return AppConst::ExtName;
}
std::string AssetDir() {
    return AppConst::AssetDir;
}
std::string WebUrl() {
    return AppConst::WebUrl;
}

std::string OsDir() {
    return LuaConst::osDir;
}
std::string FileFtpPath() {
    return LuaConst::FileFtpPath;
}
std::string FileName() {
    return LuaConst::FileName;
}
std::string LuaDir() {
    return LuaConst::luaDir();
}
std::string ScrivletDir() {
    return LuaConst::scrivletDir();
}
std::string LuaResDir() {
    return LuaConst::luaResDir();
}
std::string ZbsDir() {
    return LuaConst::zbsDir();
}

// Pools whose objects a script function makes.
bool CreatePool(ObjectPoolManager& pools, std::string name, int initSize, int maxSize,
                script::FunctionRef make) {
    if (!make) return false;
    return pools.CreatePool(name, initSize, maxSize, [make]() -> engine::GameObject* {
        auto made = make.Call<engine::GameObject*>();
        return made ? *made : nullptr;
    });
}

script::ValueList NetworkCall(NetworkManager&, std::string_view name, script::VarArgs args) {
    auto results = Util::CallMethod("Network", name, args);
    return results ? std::move(*results) : script::ValueList();
}

void CallFunction(LuaManager& lua, std::string_view name, script::VarArgs args) {
    lua.CallFunction(name, args);
}

}  // namespace

void RegisterBootBindings(script::State& state) {
    Class<Main>(state, "Main")
        .Base<engine::Behaviour>()
        .Enum<Main::EState>("EState", {{"None", Main::EState::None},
                                       {"ResourceInitializing", Main::EState::ResourceInitializing},
                                       {"LuaInitializing", Main::EState::LuaInitializing},
                                       {"GameInitializing", Main::EState::GameInitializing},
                                       {"Complete", Main::EState::Complete}})
        .StaticProperty<&GetMainState, &SetMainState>("state")
        .Function<&Main::Restart>("Restart");

    Class<GameManager>(state, "GameManager")
        .Base<engine::Behaviour>()
        .StaticProperty<&GetInitialize>("initialize")
        .Method<&GameManager::CheckExtractResource>("CheckExtractResource")
        .Method<&GameManager::OnResourceInited>("OnResourceInited");

    Class<>(state, "AppConst")
        .StaticProperty<&Read<AppConst::DebugMode>>("DebugMode")
        .StaticProperty<&Read<AppConst::ExampleMode>>("ExampleMode")
        .StaticProperty<&Read<AppConst::UpdateMode>>("UpdateMode")
        .StaticProperty<&Read<AppConst::LuaByteMode>>("LuaByteMode")
        .StaticProperty<&Read<AppConst::LuaBundleMode>>("LuaBundleMode")
        .StaticProperty<&Read<AppConst::TimerInterval>>("TimerInterval")
        .StaticProperty<&Read<AppConst::GameFrameRate>>("GameFrameRate")
        .StaticProperty<&AppName>("AppName")
        .StaticProperty<&LuaTempDir>("LuaTempDir")
        .StaticProperty<&AppPrefix>("AppPrefix")
        .StaticProperty<&ExtName>("ExtName")
        .StaticProperty<&AssetDir>("AssetDir")
        .StaticProperty<&WebUrl>("WebUrl")
        .StaticProperty<&FrameworkRoot>("FrameworkRoot");

    Class<>(state, "LuaConst")
        .StaticProperty<&LuaDir>("luaDir")
        .StaticProperty<&ScrivletDir>("scrivletDir")
        .StaticProperty<&OsDir>("osDir")
        .StaticProperty<&LuaResDir>("luaResDir")
        .StaticProperty<&ZbsDir>("zbsDir")
        .StaticProperty<&Read<LuaConst::openLuaSocket>>("openLuaSocket")
        .StaticProperty<&Read<LuaConst::openLuaDebugger>>("openLuaDebugger")
        .StaticProperty<&FileFtpPath>("FileFtpPath")
        .StaticProperty<&FileName>("FileName");

    Class<LuaManager>(state, "LuaManager")
        .Base<engine::Behaviour>()
        .Method<&LuaManager::DoFile>("DoFile")
        .Method<&CallFunction>("CallFunction")
        .Method<&LuaManager::LuaGC>("LuaGC");

    Class<NetworkManager>(state, "NetworkManager")
        .Base<engine::Behaviour>()
        .Method<&NetworkManager::OnInit>("OnInit")
        .Method<&NetworkManager::Unload>("Unload")
        .Method<&NetworkCall>("CallMethod");

    Class<ObjectPoolManager>(state, "ObjectPoolManager")
        .Base<engine::Behaviour>()
        .Method<&CreatePool>("CreatePool")
        .Method<&ObjectPoolManager::HasPool>("HasPool")
        .Method<&ObjectPoolManager::Get>("Get")
        .Method<&ObjectPoolManager::Release>("Release")
        .Method<&ObjectPoolManager::PreWarm>("PreWarm")
        .Method<&ObjectPoolManager::IdleCount>("IdleCount")
        .Method<&ObjectPoolManager::DestroyPool>("DestroyPool");
}

}  // namespace rf
