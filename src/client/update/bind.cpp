// The resource manager's storage layout as the scripts see it.
#include "client/boot/Bindings.h"
#include "client/update/MvResourceManager.h"
#include "engine/scenes/ComponentRegistry.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf {

void RegisterUpdateBindings(script::State& state) {
    script::Class<MvResourceManager>(state, "MvResourceManager")
        .Base<engine::Behaviour>()
        .Enum("EState", MvResourceManager::STATE_NAMES)
        .StaticProperty<&MvResourceManager::state>("state")
        .StaticField<&MvResourceManager::initialized>("initialized")
        .StaticField<&MvResourceManager::luaInitialized>("luaInitialized")
        .StaticField<&MvResourceManager::resourceVersion>("resourceVersion")
        .Function<&MvResourceManager::GetResourcePath>("GetResourcePath")
        .Function<&MvResourceManager::GetBasePackagePath>("GetBasePackagePath")
        .Function<&MvResourceManager::GetPatchDataPath>("GetPatchDataPath")
        .Function<&MvResourceManager::GetResourcePackedPath>("GetResourcePackedPath")
        .Function<&MvResourceManager::GetResourceLocalPath>("GetResourceLocalPath")
        .Function<&MvResourceManager::GetResourcePackedLocalPath>("GetResourcePackedLocalPath")
        .Function<&MvResourceManager::GetStreamingAssetsPath>("GetStreamingAssetsPath");
}

void RegisterUpdateKinds(engine::ComponentRegistry& kinds) {
    kinds.Register<MvResourceManager>("MvResourceManager")
        .Base<engine::Behaviour>()
        .ReadOnly("state",
                  [](const MvResourceManager&) { return static_cast<int>(MvResourceManager::state); })
        .ReadOnly("initialized", [](const MvResourceManager&) { return MvResourceManager::initialized; })
        .ReadOnly("luaInitialized",
                  [](const MvResourceManager&) { return MvResourceManager::luaInitialized; })
        .ReadOnly("resourceVersion",
                  [](const MvResourceManager&) { return MvResourceManager::resourceVersion; });
}

}  // namespace rf
