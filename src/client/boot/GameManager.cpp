#include "client/boot/GameManager.h"

#include <nlohmann/json.hpp>

#include "client/boot/Facade.h"
#include "client/boot/LuaManager.h"
#include "client/boot/NetworkManager.h"
#include "client/bridge/Util.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"

namespace rf {

bool GameManager::initialize = false;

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
    if (auto* network = facade.GetManager<NetworkManager>("NetworkManager")) network->Unload();
    if (auto* lua = facade.GetManager<LuaManager>("LuaManager")) lua->Close();
    Util::Log("~GameManager was destroyed");
}

}  // namespace rf
