#include "client/bridge/LuaManager.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "client/context/ClientContext.h"
#include "client/context/Subsystem.h"
#include "engine/GameObject.h"
#include "engine/Paths.h"
#include "engine/Time.h"

namespace rf {

LuaManager::~LuaManager() = default;

void LuaManager::InitStart() {
    Close();
    state_ = std::make_unique<script::State>();
    for (const Subsystem& subsystem : ClientContext::Current().Get<SubsystemList>().all)
        if (subsystem.bindFace) subsystem.bindFace(*state_);
    // A face naming a base nobody binds would quietly lose the base's members.
    auto unbound = state_->Core()->UnboundBases();
    if (!unbound.empty()) throw std::logic_error("the base class of " + unbound.front() + " is not bound");
    const std::string persistentLua = engine::Paths::persistentDataPath() + "/Lua";
    state_->AddSearchPath(persistentLua);
    state_->SetBootstrapFolders(persistentLua, engine::Paths::resourcesPath() + "/Lua");
    if (fileReader_) state_->SetFileReader(fileReader_);
    state_->Start(BOOTSTRAP_SCRIPT);
    auto* looper = GetComponent<LuaLooper>();
    if (!looper) looper = gameObject()->AddComponent<LuaLooper>();
    looper->Attach(state_.get());
    ++starts_;
}

bool LuaManager::DoFile(std::string_view name) {
    return state_ && state_->DoFile(name);
}

void LuaManager::LuaGC() {
    if (HasState()) lua_gc(state_->Raw(), LUA_GCCOLLECT, 0);
}

void LuaManager::Close() {
    if (auto* looper = GetComponent<LuaLooper>()) looper->Attach(nullptr);
    if (state_) state_->Close();
    state_.reset();
}

// The game manager closes the state when the managers go (after the network side said goodbye to the
// scripts); the destructor closes it for a manager destroyed on its own.
void LuaManager::OnDestroy() {}

double LuaManager::MemoryKiB() const {
    return HasState() ? lua_gc(state_->Raw(), LUA_GCCOUNT, 0) : 0;
}

void LuaLooper::Update() {
    if (!state_ || !state_->IsOpen()) return;
    looper_.Tick(engine::Time::time(), engine::Time::deltaTime(), engine::Time::unscaledTime(),
                 engine::Time::frameCount());
}

void LuaLooper::Attach(script::State* state) {
    state_ = state;
    looper_ = state ? script::Looper(*state) : script::Looper();
}

}  // namespace rf
