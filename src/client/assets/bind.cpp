// The asset requests as the scripts see them: more static members of MvResourceManager.
#include "client/assets/bind.h"
#include "client/assets/AssetRequestService.h"
#include "client/assets/LocalFiles.h"
#include "client/assets/MvAtlasManager.h"
#include "script/Class.h"
#include "script/State.h"
#include "script/VarArgs.h"

namespace rf {

using script::FunctionRef;

void RegisterAssetsBindings(script::State& state) {
    script::Class<>(state, "MvResourceManager")
        .Function(
            "Load",
            [](const std::string& name, const std::string& lock, FunctionRef callback, script::VarArgs args) {
                AssetRequestService::Current().LoadForScript(name, lock, std::move(callback), args.ToList());
            })
        .Function("LoadData",
                  [](const std::string& name, const std::string& lock, FunctionRef callback) {
                      AssetRequestService::Current().LoadData(name, lock, std::move(callback));
                  })
        .Function("LoadAudio",
                  [](const std::string& name, FunctionRef callback) {
                      AssetRequestService::Current().LoadAudio(name, std::move(callback));
                  })
        .Function("Unload", [](const std::string& lock) { AssetRequestService::Current().Unload(lock); })
        .Function(
            "LoadLocalAsset",
            [](const std::string& name, const std::string& lock, FunctionRef callback, script::VarArgs args) {
                AssetRequestService::Current().LoadLocalAsset(name, lock, std::move(callback), args.ToList());
            })
        .Function("LoadLocalData",
                  [](const std::string& name, const std::string& lock, FunctionRef callback) {
                      AssetRequestService::Current().LoadLocalData(name, lock, std::move(callback));
                  })
        .Function<&AssetRequestService::LoadResourcePackedData>("LoadResourcePackedData")
        .Function<&LocalFiles::ReadText>("ReadText")
        .Function<&LocalFiles::WriteText>("WriteText")
        .Function<&LocalFiles::ReadByte>("ReadByte")
        .Function<&LocalFiles::WriteByte>("WriteByte")
        .Function<&LocalFiles::WriteByteAtPackedLocal>("WriteByteAtPackedLocal")
        .Function<&LocalFiles::RemoveFile>("RemoveFile");
    script::Class<>(state, "MvAtlasManager")
        .Function<&MvAtlasManager::Initialize>("Initialize")
        .Function<&MvAtlasManager::Get>("Get")
        .StaticProperty("initialized", []() -> bool { return MvAtlasManager::initialized; });
}

}  // namespace rf
