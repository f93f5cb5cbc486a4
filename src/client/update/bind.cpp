// The resource manager's storage layout as the scripts see it.
#include "client/boot/Bindings.h"
#include "client/update/MvResourceManager.h"
#include "client/update/RMSPackedLoad.h"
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
    MvResourceManager::SetState(s);
}
bool Initialized() {
    return MvResourceManager::initialized;
}
bool LuaInitialized() {
    return MvResourceManager::luaInitialized;
}
std::string ResourceVersion() {
    return MvResourceManager::resourceVersion;
}
bool DataDownloadDone() {
    return MvResourceManager::dataDownloadDone;
}
bool CheckImageDone() {
    return MvResourceManager::checkImageDone;
}
double DataPackedCount() {
    return MvResourceManager::dataPackedCount;
}
double DataPackedDownloadCount() {
    return MvResourceManager::dataPackedDownloadCount;
}
double CurrentDownloadSize() {
    return MvResourceManager::currentDownloadSize;
}
void SetCurrentDownloadSize(double v) {
    MvResourceManager::currentDownloadSize = v;
}
double CurrentDepressSize() {
    return MvResourceManager::currentDepressSize;
}
void SetCurrentDepressSize(double v) {
    MvResourceManager::currentDepressSize = v;
}
double ImageDownloadSize() {
    return static_cast<double>(RMSPackedLoad::Instance().downloadedSize);
}
double ImageTotalDownloadSize() {
    return static_cast<double>(RMSPackedLoad::Instance().totalDownloadSize);
}
int ImageDecompressedCount() {
    return RMSPackedLoad::Instance().decompressedCount;
}
int ImageTotalDecompressCount() {
    return RMSPackedLoad::Instance().totalDecompressCount;
}
bool ImageDownloadDone() {
    return RMSPackedLoad::Instance().downloadDone();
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
        .StaticProperty<&DataDownloadDone>("dataDownloadDone")
        .StaticProperty<&CheckImageDone>("checkImageDone")
        .StaticProperty<&DataPackedCount>("dataPackedCount")
        .StaticProperty<&DataPackedDownloadCount>("dataPackedDownloadCount")
        .StaticProperty<&CurrentDownloadSize, &SetCurrentDownloadSize>("currentDownloadSize")
        .StaticProperty<&CurrentDepressSize, &SetCurrentDepressSize>("currentDepressSize")
        .StaticProperty<&ImageDownloadSize>("imageDownloadSize")
        .StaticProperty<&ImageTotalDownloadSize>("imageTotalDownloadSize")
        .StaticProperty<&ImageDecompressedCount>("imageDecompressedCount")
        .StaticProperty<&ImageTotalDecompressCount>("imageTotalDecompressCount")
        .StaticProperty<&ImageDownloadDone>("imageDownloadDone")
        .Function<&MvResourceManager::Initialize>("Initialize")
        .Function<&MvResourceManager::CheckVersion>("CheckVersion")
        .Function<&MvResourceManager::DownloadApp>("DownloadApp")
        .Function<&MvResourceManager::GetErrorState>("GetErrorState")
        .Function<&MvResourceManager::UpdateDataPacked>("UpdateDataPacked")
        .Function<&MvResourceManager::UpdateImagePack>("UpdateImagePack")
        .Function<&MvResourceManager::GetResourcePath>("GetResourcePath")
        .Function<&MvResourceManager::GetBasePackagePath>("GetBasePackagePath")
        .Function<&MvResourceManager::GetPatchDataPath>("GetPatchDataPath")
        .Function<&MvResourceManager::GetResourcePackedPath>("GetResourcePackedPath")
        .Function<&MvResourceManager::GetResourceLocalPath>("GetResourceLocalPath")
        .Function<&MvResourceManager::GetResourcePackedLocalPath>("GetResourcePackedLocalPath")
        .Function<&MvResourceManager::GetStreamingAssetsPath>("GetStreamingAssetsPath");
}

}  // namespace rf
