// The resource manager as the scripts see it: the storage layout, the update's state, flags and
// counters, and the updates the scripts start.
#include "client/update/bind.h"

#include "client/context/ClientSettings.h"
#include "client/ui/UIEvent.h"
#include "client/ui/UISlider.h"
#include "client/update/MvResourceManager.h"
#include "client/update/ProgressDisplay.h"
#include "client/update/RMSPackedLoad.h"
#include "client/update/RMSWebLoad.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf {

using EState = MvResourceManager::EState;
using M = MvResourceManager;

// The whole script face is built in one chain of calls. A property with a single lambda gets a
// getter and no setter, one with two lambdas can also be written: that holds for state,
// currentDownloadSize, currentDepressSize, checkPackageDone, loaded and the widget references. A
// script's write to state goes through SetState instead of a plain assignment, so keep it that way
// if SetState's work is to happen for scripts too. The lambdas capture nothing and read the
// manager or the loader when called, so a script gets the value of that moment and not the one at
// registration.
void RegisterUpdateBindings(script::State& state) {
    // The strings are what scripts look up, so a C++ member can be renamed freely but its string,
    // odd spelling included, can't change without the scripts. Progress comes from two loaders:
    // the names starting with image read RMSPackedLoad, while downloadedSize, totalDownloadSize,
    // decompressedCount, totalDecompressCount and downloadDone read RMSWebLoad. The image sizes
    // are cast to double, which holds whole numbers exactly up to 2 to the power 53, past the
    // 2147483647 where a 32-bit int ends. Widget getters hand out the raw pointer inside the Ref,
    // and their setters wrap the incoming pointer in a new Ref.
    script::Class<MvResourceManager>(state, "MvResourceManager")
        .Base<engine::Behaviour>()
        .Enum("EState", M::STATE_NAMES)
        .StaticProperty(
            "state", []() -> EState { return M::state; }, [](EState value) { M::SetState(value); })
        .StaticProperty("initialized", []() -> bool { return M::initialized; })
        .StaticProperty("luaInitialized", []() -> bool { return M::luaInitialized; })
        .StaticProperty("resourceVersion", [] { return M::resourceVersion(); })
        .StaticProperty("dataDownloadDone", []() -> bool { return M::dataDownloadDone; })
        .StaticProperty("checkImageDone", []() -> bool { return M::checkImageDone; })
        .StaticProperty("dataPackedCount", []() -> double { return M::dataPackedCount; })
        .StaticProperty("dataPackedDownloadCount", []() -> double { return M::dataPackedDownloadCount; })
        .StaticProperty(
            "currentDownloadSize", []() -> double { return M::currentDownloadSize; },
            [](double v) { M::currentDownloadSize = v; })
        .StaticProperty(
            "currentDepressSize", []() -> double { return M::currentDepressSize; },
            [](double v) { M::currentDepressSize = v; })
        .StaticProperty(
            "imageDownloadSize",
            []() -> double { return static_cast<double>(RMSPackedLoad::Instance().downloadedSize); })
        .StaticProperty(
            "imageTotalDownloadSize",
            []() -> double { return static_cast<double>(RMSPackedLoad::Instance().totalDownloadSize); })
        .StaticProperty("imageDecompressedCount",
                        []() -> int { return RMSPackedLoad::Instance().decompressedCount; })
        .StaticProperty("imageTotalDecompressCount",
                        []() -> int { return RMSPackedLoad::Instance().totalDecompressCount; })
        .StaticProperty("imageDownloadDone",
                        []() -> bool { return RMSPackedLoad::Instance().downloadDone(); })
        .StaticProperty(
            "checkPackageDone", []() -> bool { return M::checkPackageDone; },
            [](bool v) { M::checkPackageDone = v; })
        .StaticProperty(
            "loaded", []() -> bool { return M::loaded; }, [](bool v) { M::loaded = v; })
        .StaticProperty("downloadedSize", []() -> int { return RMSWebLoad::Instance().downloadedSize; })
        .StaticProperty("totalDownloadSize", []() -> int { return RMSWebLoad::Instance().totalDownloadSize; })
        .StaticProperty("decompressedCount", []() -> int { return RMSWebLoad::Instance().decompressedCount; })
        .StaticProperty("totalDecompressCount",
                        []() -> int { return RMSWebLoad::Instance().totalDecompressCount; })
        .StaticProperty("downloadDone", []() -> bool { return RMSWebLoad::Instance().downloadDone(); })
        .Function<&M::CheckPackageSzie>("CheckPackageSzie")
        .Function<&M::CheckResourceSzie>("CheckResourceSzie")
        .Function<&M::LoadAllAssets>("LoadAllAssets")
        .Function<&M::Initialize>("Initialize")
        .Function<&M::CheckVersion>("CheckVersion")
        .Function<&M::DownloadApp>("DownloadApp")
        .Function<&M::GetErrorState>("GetErrorState")
        .Function<&M::ShowMessage>("ShowMessage")
        .Property(
            "uiResource", [](M& m) { return m.uiResource.Get(); },
            [](M& m, engine::GameObject* v) { m.uiResource = engine::Ref<engine::GameObject>(v); })
        .Property(
            "text_Content", [](M& m) { return m.text_Content.Get(); },
            [](M& m, engine::Text* v) { m.text_Content = engine::Ref<engine::Text>(v); })
        .Property(
            "event_Check", [](M& m) { return m.event_Check.Get(); },
            [](M& m, UIEvent* v) { m.event_Check = engine::Ref<UIEvent>(v); })
        .Property(
            "uiLoading", [](M& m) { return m.uiLoading.Get(); },
            [](M& m, engine::GameObject* v) { m.uiLoading = engine::Ref<engine::GameObject>(v); })
        .Property(
            "loadingText_Loading", [](M& m) { return m.loadingText_Loading.Get(); },
            [](M& m, engine::Text* v) { m.loadingText_Loading = engine::Ref<engine::Text>(v); })
        .Property(
            "loadingSlider", [](M& m) { return m.loadingSlider.Get(); },
            [](M& m, UISlider* v) { m.loadingSlider = engine::Ref<UISlider>(v); })
        .Property(
            "logoBG", [](M& m) { return m.logoBG.Get(); },
            [](M& m, engine::Image* v) { m.logoBG = engine::Ref<engine::Image>(v); })
        .Property(
            "logo", [](M& m) { return m.logo.Get(); },
            [](M& m, engine::RawImage* v) { m.logo = engine::Ref<engine::RawImage>(v); })
        .Function<&M::UpdateDataPacked>("UpdateDataPacked")
        .Function<&M::UpdateImagePack>("UpdateImagePack")
        .Function<&M::GetResourcePath>("GetResourcePath")
        .Function<&M::GetBasePackagePath>("GetBasePackagePath")
        .Function<&M::GetPatchDataPath>("GetPatchDataPath")
        .Function<&M::GetResourcePackedPath>("GetResourcePackedPath")
        .Function<&M::GetResourceLocalPath>("GetResourceLocalPath")
        .Function<&M::GetResourcePackedLocalPath>("GetResourcePackedLocalPath")
        .Function<&M::GetStreamingAssetsPath>("GetStreamingAssetsPath");
}

// bind.h stores the address of this function and of the two registration functions in
// UPDATE_SUBSYSTEM, so a changed parameter list must be changed there and in what Subsystem
// accepts as well. The settings are read here and nowhere else in this function's file, so they
// must be final before the call.
void StartUpdate(engine::Engine& engine, const ClientSettings& settings) {
    // The host is a static of the manager: there is one for the whole process, shared by its
    // instances, and it can be set before an instance exists.
    MvResourceManager::downloadHost = settings.downloadHost;
    MvResourceManager::skipUpdate = settings.skipUpdate;
    // This comes last on purpose: whatever the display sets going already finds the host and the
    // skip switch of this run in place.
    ProgressDisplay::Start(engine);
}

// This second table describes the same manager to the component registry. Every entry is
// read-only, also those a script may write, such as loaded. Each getter ignores the instance it is
// given and reads a static, so two components of this kind report the same values. It offers some
// values the script class lacks, among them luaScriptsCount, loadingText and dialogVisible; a
// value found in both tables has to be changed in both.
void RegisterUpdateKinds(engine::ComponentRegistry& kinds) {
    // The state leaves here as the enumerator's plain number, while the scripts receive an EState
    // registered with its names. Reordering the enumerators therefore changes what a reader of
    // this table sees.
    kinds.Register<MvResourceManager>("MvResourceManager")
        .Base<engine::Behaviour>()
        .ReadOnly("state", [](const M&) { return static_cast<int>(M::state()); })
        .ReadOnly("initialized", [](const M&) { return M::initialized(); })
        .ReadOnly("luaInitialized", [](const M&) { return M::luaInitialized(); })
        .ReadOnly("resourceVersion", [](const M&) { return M::resourceVersion(); })
        .ReadOnly("luaScriptsCount", [](const M&) { return M::luaScriptsCount(); })
        .ReadOnly("luaScriptsDownloadCount", [](const M&) { return M::luaScriptsDownloadCount(); })
        .ReadOnly("dataDownloadDone", [](const M&) { return M::dataDownloadDone(); })
        .ReadOnly("checkImageDone", [](const M&) { return M::checkImageDone(); })
        .ReadOnly("checkPackageDone", [](const M&) { return M::checkPackageDone(); })
        .ReadOnly("loaded", [](const M&) { return M::loaded(); })
        .ReadOnly("loadingText", [](const M&) { return M::loadingText(); })
        .ReadOnly("dialogText", [](const M&) { return M::dialogText(); })
        .ReadOnly("dialogVisible", [](const M&) { return M::dialogVisible(); });
}

}  // namespace rf
