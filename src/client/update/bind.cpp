// The resource manager's storage layout as the scripts see it.
#include "client/boot/Bindings.h"
#include "client/ui/UIEvent.h"
#include "client/ui/UISlider.h"
#include "client/update/MvResourceManager.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf {

void RegisterUpdateBindings(script::State& state) {
    script::Class<MvResourceManager>(state, "MvResourceManager")
        .Base<engine::Behaviour>()
        .Enum("EState", MvResourceManager::STATE_NAMES)
        .StaticProperty(
            "state", [] { return MvResourceManager::state; },
            [](MvResourceManager::EState value) { MvResourceManager::SetState(value); })
        .Function<&MvResourceManager::GetErrorState>("GetErrorState")
        .Function<&MvResourceManager::ShowMessage>("ShowMessage")
        .Property(
            "uiResource", [](MvResourceManager& m) { return m.uiResource.Get(); },
            [](MvResourceManager& m, engine::GameObject* v) {
                m.uiResource = engine::Ref<engine::GameObject>(v);
            })
        .Property(
            "text_Content", [](MvResourceManager& m) { return m.text_Content.Get(); },
            [](MvResourceManager& m, engine::Text* v) { m.text_Content = engine::Ref<engine::Text>(v); })
        .Property(
            "event_Check", [](MvResourceManager& m) { return m.event_Check.Get(); },
            [](MvResourceManager& m, UIEvent* v) { m.event_Check = engine::Ref<UIEvent>(v); })
        .Property(
            "uiLoading", [](MvResourceManager& m) { return m.uiLoading.Get(); },
            [](MvResourceManager& m, engine::GameObject* v) {
                m.uiLoading = engine::Ref<engine::GameObject>(v);
            })
        .Property(
            "loadingText_Loading", [](MvResourceManager& m) { return m.loadingText_Loading.Get(); },
            [](MvResourceManager& m, engine::Text* v) {
                m.loadingText_Loading = engine::Ref<engine::Text>(v);
            })
        .Property(
            "loadingSlider", [](MvResourceManager& m) { return m.loadingSlider.Get(); },
            [](MvResourceManager& m, UISlider* v) { m.loadingSlider = engine::Ref<UISlider>(v); })
        .Property(
            "logoBG", [](MvResourceManager& m) { return m.logoBG.Get(); },
            [](MvResourceManager& m, engine::Image* v) { m.logoBG = engine::Ref<engine::Image>(v); })
        .Property(
            "logo", [](MvResourceManager& m) { return m.logo.Get(); },
            [](MvResourceManager& m, engine::RawImage* v) { m.logo = engine::Ref<engine::RawImage>(v); })
        .Property<&MvResourceManager::dotCount>("dotCount")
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
