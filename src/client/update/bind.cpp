// The resource manager as the scripts see it: the storage layout, the update's state, flags and
// counters, and the updates the scripts start.
#include "client/update/bind.h"

#include "client/update/MvResourceManager.h"
#include "client/update/RMSPackedLoad.h"
#include "engine/Settings.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf {

using EState = MvResourceManager::EState;
using M = MvResourceManager;

void RegisterUpdateBindings(script::State& state) {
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
        .Function<&M::Initialize>("Initialize")
        .Function<&M::CheckVersion>("CheckVersion")
        .Function<&M::DownloadApp>("DownloadApp")
        .Function<&M::GetErrorState>("GetErrorState")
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

void StartUpdate(engine::Engine&, const engine::Settings& settings) {
    MvResourceManager::downloadHost = settings.downloadHost;
    MvResourceManager::skipUpdate = settings.skipUpdate;
}

}  // namespace rf
