/*
 * Drives the boot as a switch over a state kept in the ClientContext, not in the component, so
 * static calls such as Restart can change it. Each Update handles one state: it starts work, polls
 * a flag of MvResourceManager, or brings up the managers and scripts. From then on, frame and
 * application events reach the scripts through LiveLuaManager.
 */
#include "client/boot/Main.h"

#include <nlohmann/json.hpp>

#include "client/assets/LuaResLoader.h"
#include "client/assets/PanelManager.h"
#include "client/assets/ResourceManager.h"
#include "client/assets/SoundManager.h"
#include "client/boot/LuaConst.h"
#include "client/bridge/LuaManager.h"
#include "client/bridge/Util.h"
#include "client/context/ClientContext.h"
#include "client/context/Facade.h"
#include "client/net/NetworkManager.h"
#include "client/update/MvResourceManager.h"
#include "engine/Screen.h"
#include "engine/audio/AudioSource.h"

namespace rf {

Main::EState& Main::StateSlot() {
    return ClientContext::Current().Get<RunState>().state;
}

// A value that is not in STATE_NAMES also reads "None".
const char* Main::StateName(EState value) {
    const char* name = core::NameOf(STATE_NAMES, value);
    return name ? name : "None";
}

// Logs each step; Start and Restart write the state directly and so log nothing.
void Main::SetState(EState value) {
    state = value;
    Util::Log(StateName(value));
}

void Main::Restart() {
    state = EState::None;
}

void Main::Start() {
    using engine::Screen;
    Screen::SetSleepTimeout(Screen::NEVER_SLEEP);
    Screen::SetOrientation(engine::EScreenOrientation::AutoRotation);
    Screen::SetAutorotateToLandscapeLeft(true);
    Screen::SetAutorotateToLandscapeRight(true);
    Screen::SetAutorotateToPortrait(false);
    Screen::SetAutorotateToPortraitUpsideDown(false);
    state = EState::None;
}

void Main::Update() {
    switch (state) {
        case EState::None:
            // The state moves on before the work starts, so the next Update polls for the result
            // instead of starting it again.
            SetState(EState::ResourceInitializing);
            MvResourceManager::Initialize();
            break;
        case EState::ResourceInitializing:
            if (MvResourceManager::initialized) SetState(EState::LuaInitializing);
            break;
        case EState::LuaInitializing:
            SetState(EState::GameInitializing);
            MvResourceManager::UpdateLuaScripts();
            break;
        case EState::GameInitializing: {
            if (!MvResourceManager::luaInitialized) break;
            // Set before the work below: if Game.Start calls Restart, the None it writes stays and
            // the boot runs again.
            SetState(EState::Complete);
            auto& facade = Facade::Instance();
            // Comes before the GetManager calls below, since StartUpCommand adds LuaManager and
            // NetworkManager.
            facade.StartUp();
            // The framework's own loaders, registered nowhere else, so the scripts' getters find them.
            facade.AddManager<ResourceManager>("ResourceManager");
            facade.AddManager<PanelManager>("PanelManager");
            // A restart passes here again, so an AudioSource already on the object is kept and no
            // second one is added.
            if (!facade.ManagerObject()->GetComponent<engine::AudioSource>()) {
                auto* music = facade.ManagerObject()->AddComponent<engine::AudioSource>();
                music->SetPlayOnAwake(false);
            }
            facade.AddManager<SoundManager>("SoundManager");
            luaManager = facade.GetManager<LuaManager>("LuaManager");
            if (luaManager) {
                // The reader has to be in place before the DoFile calls, so that they load through
                // it.
                luaManager->SetFileReader(std::make_shared<LuaResLoader>(LuaConst::luaResDir()));
                luaManager->InitStart();
                luaManager->DoFile("Logic/Game");
                luaManager->DoFile("Logic/Network");
            }
            if (auto* network = facade.GetManager<NetworkManager>("NetworkManager")) network->OnInit();
            Util::CallMethod("Game", "Start");
            break;
        }
        case EState::Complete:
            // The first Game.Update comes a frame after Game.Start, because the previous case ends
            // with a break.
            if (auto* lua = LiveLuaManager()) lua->CallFunction("Game.Update");
            break;
    }
}

// Null until GameInitializing has stored a manager, and null again once the facade no longer
// returns that same one. The stored pointer is only compared here, not dereferenced.
LuaManager* Main::LiveLuaManager() const {
    // The manager lives on the survivor object; read it through the facade so a destroyed one is seen.
    if (!luaManager) return nullptr;
    return Facade::Instance().GetManager<LuaManager>("LuaManager") == luaManager ? luaManager : nullptr;
}

// A focus change that comes before the scripts are loaded is dropped, not queued; pause and quit
// behave the same way.
void Main::OnApplicationFocus(bool focus) {
    if (auto* lua = LiveLuaManager()) lua->CallFunction("Game.OnApplicationFocus", focus);
}

void Main::OnApplicationPause(bool pause) {
    if (auto* lua = LiveLuaManager()) lua->CallFunction("Game.OnApplicationPause", pause);
}

void Main::OnApplicationQuit() {
    if (auto* lua = LiveLuaManager()) lua->CallFunction("Game.OnApplicationQuit");
}

}  // namespace rf
