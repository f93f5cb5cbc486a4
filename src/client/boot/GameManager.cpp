/*
 * Keeps the start-up flag in the client context and not in the object, so a run with a new context
 * begins with false. Awake raises it, as do the two resource methods, and OnDestroy shuts down the
 * network and script managers.
 */
#include "client/boot/GameManager.h"

#include <nlohmann/json.hpp>

#include "client/bridge/LuaManager.h"
#include "client/bridge/Util.h"
#include "client/context/ClientContext.h"
#include "client/context/Facade.h"
#include "client/net/NetworkManager.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"

namespace rf {

bool& GameManager::InitializeSlot() {
    return ClientContext::Current().Get<RunState>().initialize;
}

void GameManager::Awake() {
    engine::GameObject::DontDestroyOnLoad(gameObject());
    engine::Screen::SetSleepTimeout(engine::Screen::NEVER_SLEEP);
    engine::Application::SetTargetFrameRate(30);
    initialize = true;
}

void GameManager::CheckExtractResource() {
    Util::Log("Initialize OK!!!");
    initialize = true;
}

void GameManager::OnResourceInited() {
    Util::Log("Initialize OK!!!");
    initialize = true;
}

void GameManager::OnDestroy() {
    auto& facade = Facade::Instance();
    // The network goes first, while the script state is still open; a manager that is absent is
    // skipped.
    if (auto* network = facade.GetManager<NetworkManager>("NetworkManager")) network->Unload();
    if (auto* lua = facade.GetManager<LuaManager>("LuaManager")) lua->Close();
    Util::Log("~GameManager was destroyed");
}

}  // namespace rf
