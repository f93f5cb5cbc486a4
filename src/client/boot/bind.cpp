// The boot layer as the scripts see it: Main, the game manager, the framework settings and the
// framework managers they reach through LuaHelper.
#include "client/boot/bind.h"
#include "client/boot/AppConst.h"
#include "client/boot/GameManager.h"
#include "client/boot/LuaConst.h"
#include "client/boot/Main.h"
#include "client/boot/ObjectPoolManager.h"
#include "client/boot/RestartCommand.h"
#include "client/boot/StartUpCommand.h"
#include "client/bridge/LuaManager.h"
#include "client/bridge/Util.h"
#include "client/context/Facade.h"
#include "client/net/NetworkManager.h"
#include "engine/scenes/ComponentRegistry.h"
#include "script/Class.h"
#include "script/FunctionRef.h"
#include "script/State.h"
#include "script/VarArgs.h"

namespace rf {

using script::Class;
using script::VarArgs;

// Scripts find these classes and members by the quoted names, so changing a string breaks scripts
// while the C++ still compiles. The member order within a chain follows the C++ declarations only
// loosely and carries no meaning for callers.
void RegisterBootBindings(script::State& state) {
    // Main::state is a ContextField, not a plain variable, so it is bound through a getter and a
    // setter. A script that assigns it skips SetState and its log line; the next Update acts on
    // the new value.
    Class<Main>(state, "Main")
        .Base<engine::Behaviour>()
        .Enum("EState", Main::STATE_NAMES)
        .StaticProperty(
            "state", []() -> Main::EState { return Main::state; },
            [](Main::EState value) { Main::state = value; })
        .Function<&Main::Restart>("Restart");

    // Only a getter is given for initialize, so scripts can read it but have no setter to change
    // it.
    Class<GameManager>(state, "GameManager")
        .Base<engine::Behaviour>()
        .StaticProperty("initialize", []() -> bool { return GameManager::initialize; })
        .Method<&GameManager::CheckExtractResource>("CheckExtractResource")
        .Method<&GameManager::OnResourceInited>("OnResourceInited");

    Class<>(state, "AppConst")
        .StaticField<&AppConst::DebugMode>("DebugMode")
        .StaticField<&AppConst::ExampleMode>("ExampleMode")
        .StaticField<&AppConst::UpdateMode>("UpdateMode")
        .StaticField<&AppConst::LuaByteMode>("LuaByteMode")
        .StaticField<&AppConst::LuaBundleMode>("LuaBundleMode")
        .StaticField<&AppConst::TimerInterval>("TimerInterval")
        .StaticField<&AppConst::GameFrameRate>("GameFrameRate")
        .StaticField<&AppConst::AppName>("AppName")
        .StaticField<&AppConst::LuaTempDir>("LuaTempDir")
        .StaticField<&AppConst::AppPrefix>("AppPrefix")
        .StaticField<&AppConst::ExtName>("ExtName")
        .StaticField<&AppConst::AssetDir>("AssetDir")
        .StaticField<&AppConst::WebUrl>("WebUrl")
        .StaticField<&AppConst::FrameworkRoot>("FrameworkRoot");

    // Four of these, luaDir, scrivletDir, luaResDir and zbsDir, are accessor functions and the
    // rest are constants; StaticField takes both forms.
    Class<>(state, "LuaConst")
        .StaticField<&LuaConst::luaDir>("luaDir")
        .StaticField<&LuaConst::scrivletDir>("scrivletDir")
        .StaticField<&LuaConst::osDir>("osDir")
        .StaticField<&LuaConst::luaResDir>("luaResDir")
        .StaticField<&LuaConst::zbsDir>("zbsDir")
        .StaticField<&LuaConst::openLuaSocket>("openLuaSocket")
        .StaticField<&LuaConst::openLuaDebugger>("openLuaDebugger")
        .StaticField<&LuaConst::FileFtpPath>("FileFtpPath")
        .StaticField<&LuaConst::FileName>("FileName");

    // CreatePool needs a wrapper because its factory is a std::function, while a script passes a
    // script function. The other methods take plain values or objects and are bound directly.
    Class<ObjectPoolManager>(state, "ObjectPoolManager")
        .Base<engine::Behaviour>()
        // Pools whose objects a script function makes.
        .Method("CreatePool",
                [](ObjectPoolManager& pools, std::string name, int initSize, int maxSize,
                   script::FunctionRef make) {
                    // Checked here because the lambda below is never empty, so the factory check
                    // in ObjectPoolManager::CreatePool would not notice a missing script function.
                    if (!make) return false;
                    // The reference is captured by value, so the pool keeps its own copy of it in
                    // the factory until DestroyPool erases the pool.
                    return pools.CreatePool(name, initSize, maxSize, [make]() -> engine::GameObject* {
                        // A call without a result becomes null, which Make logs as an error; Get
                        // then returns null and PreWarm stops early.
                        auto made = make.Call<engine::GameObject*>();
                        return made ? *made : nullptr;
                    });
                })
        .Method<&ObjectPoolManager::HasPool>("HasPool")
        .Method<&ObjectPoolManager::Get>("Get")
        .Method<&ObjectPoolManager::Release>("Release")
        .Method<&ObjectPoolManager::PreWarm>("PreWarm")
        .Method<&ObjectPoolManager::IdleCount>("IdleCount")
        .Method<&ObjectPoolManager::DestroyPool>("DestroyPool");
}

// Registers the component kinds with the values that can be read from each. The entries are
// read-only, so state is changed through the classes themselves and not from here.
void RegisterBootKinds(engine::ComponentRegistry& kinds) {
    // The state is given as its name, not its number. luaManager only tells whether the pointer
    // was ever set; unlike LiveLuaManager, it does not ask the facade whether that manager is
    // still there.
    kinds.Register<Main>("Main")
        .Base<engine::Behaviour>()
        .ReadOnly("state", [](const Main&) { return std::string(Main::StateName(Main::state)); })
        .ReadOnly("luaManager", [](const Main& m) { return m.luaManager != nullptr; });
    // The cast makes the lambda return a plain bool, whatever type initialize is declared with.
    kinds.Register<GameManager>("GameManager")
        .Base<engine::Behaviour>()
        .ReadOnly("initialize",
                  [](const GameManager&) { return static_cast<bool>(GameManager::initialize); });
    kinds.Register<LuaManager>("LuaManager")
        .Base<engine::Behaviour>()
        .ReadOnly("running", &LuaManager::HasState)
        .ReadOnly("starts", &LuaManager::starts)
        .ReadOnly("memoryKiB", &LuaManager::MemoryKiB);
    kinds.Register<LuaLooper>("LuaLooper")
        .Base<engine::Behaviour>()
        .ReadOnly("attached", &LuaLooper::attached);
    kinds.Register<NetworkManager>("NetworkManager").Base<engine::Behaviour>();
    // The value is a whole table: a pool "fx" with 3 idle objects and a maximum of 8 gives {"fx":
    // {"idle": 3, "maxSize": 8}}.
    kinds.Register<ObjectPoolManager>("ObjectPoolManager")
        .Base<engine::Behaviour>()
        .ReadOnly("pools", &ObjectPoolManager::PoolTable);
}

// Only registers how to make the two commands; neither runs here. This has to happen before Main
// reaches GameInitializing, where the facade is started and the managers from StartUpCommand are
// needed.
void StartBoot(engine::Engine&, const ClientSettings&) {
    auto& facade = Facade::Instance();
    facade.RegisterCommand("StartUp", [] { return std::make_unique<StartUpCommand>(); });
    facade.RegisterCommand("Restart", [] { return std::make_unique<RestartCommand>(); });
}

}  // namespace rf
