// The resource manager's storage layout as the scripts see it.
#include "client/boot/Bindings.h"
#include "client/update/MvResourceManager.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf {

using script::Class;
using EState = MvResourceManager::EState;

namespace {
EState GetState() {
    return MvResourceManager::state;
}
void SetState(EState s) {
    MvResourceManager::state = s;
}
bool Initialized() {
    return MvResourceManager::initialized;
}
bool LuaInitialized() {
    return MvResourceManager::luaInitialized;
}
std::string ResourceVersion() {
    return MvResourceManager::resourceVersion();
}
}  // namespace

void RegisterUpdateBindings(script::State& state) {
    Class<MvResourceManager>(state, "MvResourceManager")
        .Base<engine::Behaviour>()
        .Enum<EState>("EState", {{"Normal", EState::Normal},
                                 {"Downloading", EState::Downloading},
                                 {"Downloaded", EState::Downloaded},
                                 {"LoadCheckError", EState::LoadCheckError},
                                 {"LoadDataError", EState::LoadDataError},
                                 {"DepressError", EState::DepressError},
                                 {"SaveDataError", EState::SaveDataError}})
        .StaticProperty<&GetState, &SetState>("state")
        .StaticProperty<&Initialized>("initialized")
        .StaticProperty<&LuaInitialized>("luaInitialized")
        .StaticProperty<&ResourceVersion>("resourceVersion")
        .Function<&MvResourceManager::GetResourcePath>("GetResourcePath")
        .Function<&MvResourceManager::GetBasePackagePath>("GetBasePackagePath")
        .Function<&MvResourceManager::GetPatchDataPath>("GetPatchDataPath")
        .Function<&MvResourceManager::GetResourcePackedPath>("GetResourcePackedPath")
        .Function<&MvResourceManager::GetResourceLocalPath>("GetResourceLocalPath")
        .Function<&MvResourceManager::GetResourcePackedLocalPath>("GetResourcePackedLocalPath")
        .Function<&MvResourceManager::GetStreamingAssetsPath>("GetStreamingAssetsPath");
}

}  // namespace rf
