// The asset requests as the scripts see them: more static members of MvResourceManager.
#include "client/assets/bind.h"
#include "client/assets/AssetRequestService.h"
#include "client/assets/LocalFiles.h"
#include "client/assets/MvAtlasManager.h"
#include "client/assets/MvHttp.h"
#include "client/assets/PanelManager.h"
#include "client/assets/ResourceManager.h"
#include "client/assets/SoundManager.h"
#include "client/assets/WebFetches.h"
#include "engine/assets/AudioClip.h"
#include "engine/graphics/Texture.h"
#include "script/ByteArray.h"
#include "script/BytesArg.h"
#include "script/Class.h"
#include "script/State.h"
#include "script/VarArgs.h"

namespace rf {

using script::FunctionRef;

// Ties script names to host functions in the given state. The quoted names are what scripts call,
// so a renamed C++ function must keep its string here or the scripts lose it. Functions bound by
// address take the script's arguments as they stand; the lambdas adapt the others by fetching a
// service, packing extra arguments or ignoring an object.
void RegisterAssetsBindings(script::State& state) {
    script::Class<>(state, "MvResourceManager")
        .Function(
            "Load",
            [](const std::string& name, const std::string& lock, FunctionRef callback, script::VarArgs args) {
                // Looks the service up when the script calls, not at registration, so the binding
                // holds no pointer to it. Whatever the script passes after the callback is
                // gathered into a list and handed on.
                AssetRequestService::Current().LoadForScript(name, lock, std::move(callback), args.ToList());
            })
        .Function("LoadData",
                  [](const std::string& name, const std::string& lock, FunctionRef callback) {
                      // Takes no extra arguments, unlike Load, so a value the callback needs has
                      // to travel in the script's own closure.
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
                // Has the same parameters as Load, so a script can change between the two by name
                // alone.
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
        .Function<&LocalFiles::RemoveFile>("RemoveFile")
        .Function<&WebFetches::DownloadText>("DownloadText")
        .Function<&WebFetches::DownloadFile>("DownloadFile")
        .Function<&WebFetches::DownloadTexture>("DownloadTexture")
        .Function<&WebFetches::LoadTexture>("LoadTexture")
        .Function<&WebFetches::LoadTextureByRoutine>("LoadTextureByRoutine")
        .Function<&WebFetches::SendSite>("SendSite")
        .Function("SendRecipt", [](const std::string& url, script::BytesArg bytes) {
            // SendRecipt wants a std::string, so the viewed bytes are copied into one. The copy
            // goes by length, so zero bytes inside a picture survive.
            return WebFetches::SendRecipt(url, std::string(bytes.View()));
        });
    // A class with a host type binds methods that need an object, which a lambda receives as its
    // first parameter. Base names the class whose members are added; Bindings::RegisterAll throws
    // when it finds a named base that nobody bound. Initialize wraps the script function in a
    // closure owning a copy, so it can be called after this call has returned.
    script::Class<ResourceManager>(state, "ResourceManager")
        .Base<engine::Behaviour>()
        .Method("Initialize", [](ResourceManager& m, const std::string& manifest,
                                 FunctionRef initOK) { m.Initialize(manifest, [initOK] { initOK.Call(); }); })
        .Method("LoadTemplate",
                [](ResourceManager& m, const std::string& bundle, std::vector<std::string> names,
                   FunctionRef func) { m.LoadTemplate(bundle, std::move(names), std::move(func)); })
        .Method<&ResourceManager::UnloadAssetBundle>("UnloadAssetBundle")
        .Method<&ResourceManager::LoadBinary>("LoadBinary");
    script::Class<PanelManager>(state, "PanelManager")
        .Base<engine::Behaviour>()
        .Method<&PanelManager::CreatePanel>("CreatePanel")
        .Method<&PanelManager::ClosePanel>("ClosePanel");
    // The two preference checks are static in C++, yet scripts call them on the manager object;
    // the lambdas take that object and ignore it. Add, Get and audio() are not bound here.
    script::Class<SoundManager>(state, "SoundManager")
        .Base<engine::Behaviour>()
        .Method<&SoundManager::LoadAudioClip>("LoadAudioClip")
        .Method("CanPlayBackSound", [](SoundManager&) { return SoundManager::CanPlayBackSound(); })
        .Method("CanPlaySoundEffect", [](SoundManager&) { return SoundManager::CanPlaySoundEffect(); })
        .Method<&SoundManager::PlayBacksound>("PlayBacksound")
        .Method<&SoundManager::Play>("Play");
    script::Class<>(state, "MvHttp").Function<&MvHttp::Post>("Post").Function<&MvHttp::Get>("Get");
    // The getter for initialized reads the flag when asked, so scripts see its current value and
    // not a copy from registration.
    script::Class<>(state, "MvAtlasManager")
        .Function<&MvAtlasManager::Initialize>("Initialize")
        .Function<&MvAtlasManager::Get>("Get")
        .StaticProperty("initialized", []() -> bool { return MvAtlasManager::initialized; });
}

}  // namespace rf
