// The resource manager's storage layout as the scripts see it.
#include "client/update/bind.h"

#include "client/context/ClientSettings.h"
#include "client/update/MvResourceManager.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf {

using EState = MvResourceManager::EState;

void RegisterUpdateBindings(script::State& state) {
    script::Class<MvResourceManager>(state, "MvResourceManager")
        .Base<engine::Behaviour>()
        .Enum("EState", MvResourceManager::STATE_NAMES)
        .StaticProperty(
            "state", []() -> EState { return MvResourceManager::state; },
            [](EState value) { MvResourceManager::state = value; })
        .StaticProperty("initialized", []() -> bool { return MvResourceManager::initialized; })
        .StaticProperty("luaInitialized", []() -> bool { return MvResourceManager::luaInitialized; })
        .StaticProperty("resourceVersion", [] { return MvResourceManager::resourceVersion(); })
        .Function<&MvResourceManager::GetResourcePath>("GetResourcePath")
        .Function<&MvResourceManager::GetBasePackagePath>("GetBasePackagePath")
        .Function<&MvResourceManager::GetPatchDataPath>("GetPatchDataPath")
        .Function<&MvResourceManager::GetResourcePackedPath>("GetResourcePackedPath")
        .Function<&MvResourceManager::GetResourceLocalPath>("GetResourceLocalPath")
        .Function<&MvResourceManager::GetResourcePackedLocalPath>("GetResourcePackedLocalPath")
        .Function<&MvResourceManager::GetStreamingAssetsPath>("GetStreamingAssetsPath");
}

void StartUpdate(engine::Engine&, const ClientSettings& settings) {
    MvResourceManager::downloadHost = settings.downloadHost;
    MvResourceManager::skipUpdate = settings.skipUpdate;
}

}  // namespace rf
