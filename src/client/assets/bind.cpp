// The asset requests as the scripts see them: more static members of MvResourceManager.
#include "client/assets/bind.h"
#include "client/assets/AssetRequestService.h"
#include "client/assets/LocalFiles.h"
#include "client/assets/MvAtlasManager.h"
#include "client/assets/MvHttp.h"
#include "client/assets/MvParticleManager.h"
#include "client/assets/PanelManager.h"
#include "client/assets/ResourceManager.h"
#include "client/assets/SoundManager.h"
#include "client/assets/WebFetches.h"
#include "engine/Transform.h"
#include "engine/assets/AudioClip.h"
#include "engine/graphics/Texture.h"
#include "engine/scenes/ComponentRegistry.h"
#include "script/ByteArray.h"
#include "script/BytesArg.h"
#include "script/Class.h"
#include "script/LuaValue.h"
#include "script/ScriptError.h"
#include "script/State.h"
#include "script/VarArgs.h"

namespace rf {

using script::FunctionRef;

namespace {

// An effect's parent as scripts give it: a transform, a scene object or a component on one, or nil.
engine::Transform* ParentOf(const script::LuaValue& parent) {
    lua_State* L = parent.Thread();
    int idx = parent.Index();
    if (parent.Type() == LUA_TNIL || parent.Type() == LUA_TNONE) return nullptr;
    if (script::Stack<engine::Transform*>::Score(L, idx) >= 0)
        return script::Stack<engine::Transform*>::Get(L, idx);
    if (script::Stack<engine::GameObject*>::Score(L, idx) >= 0) {
        engine::GameObject* g = script::Stack<engine::GameObject*>::Get(L, idx);
        return g ? g->transform() : nullptr;
    }
    if (script::Stack<engine::Component*>::Score(L, idx) >= 0) {
        engine::Component* c = script::Stack<engine::Component*>::Get(L, idx);
        return c ? c->transform() : nullptr;
    }
    throw script::ScriptError("a parent (Transform, GameObject or nil) expected");
}

}  // namespace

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
        .Function<&LocalFiles::RemoveFile>("RemoveFile")
        .Function<&WebFetches::DownloadText>("DownloadText")
        .Function<&WebFetches::DownloadFile>("DownloadFile")
        .Function<&WebFetches::DownloadTexture>("DownloadTexture")
        .Function<&WebFetches::LoadTexture>("LoadTexture")
        .Function<&WebFetches::LoadTextureByRoutine>("LoadTextureByRoutine")
        .Function<&WebFetches::SendSite>("SendSite")
        .Function("SendRecipt", [](const std::string& url, script::BytesArg bytes) {
            return WebFetches::SendRecipt(url, std::string(bytes.View()));
        });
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
    script::Class<SoundManager>(state, "SoundManager")
        .Base<engine::Behaviour>()
        .Method<&SoundManager::LoadAudioClip>("LoadAudioClip")
        .Method("CanPlayBackSound", [](SoundManager&) { return SoundManager::CanPlayBackSound(); })
        .Method("CanPlaySoundEffect", [](SoundManager&) { return SoundManager::CanPlaySoundEffect(); })
        .Method<&SoundManager::PlayBacksound>("PlayBacksound")
        .Method<&SoundManager::Play>("Play");
    script::Class<>(state, "MvHttp").Function<&MvHttp::Post>("Post").Function<&MvHttp::Get>("Get");
    script::Class<>(state, "MvAtlasManager")
        .Function<&MvAtlasManager::Initialize>("Initialize")
        .Function<&MvAtlasManager::Get>("Get")
        .StaticProperty("initialized", []() -> bool { return MvAtlasManager::initialized; });

    using M = MvParticleManager;
    using script::LuaValue;
    script::Class<MvParticleManager>(state, "MvParticleManager")
        .Base<engine::Behaviour>()
        .Property<&M::particleId, &M::SetParticleId>("particleId")
        .Function("Load", [](std::uint16_t id, FunctionRef callback) { M::Load(id, std::move(callback)); })
        .Function<&M::PreLoad>("PreLoad")
        .Function("Play", [](std::uint16_t id, LuaValue parent) { M::Play(id, ParentOf(parent)); })
        .Function("Play", [](std::uint16_t id, LuaValue parent,
                             engine::Vector3 position) { M::Play(id, ParentOf(parent), position); })
        .Function("Play",
                  [](std::uint16_t id, bool loop, LuaValue parent, engine::Vector3 position,
                     engine::Quaternion rotation, int layer, const std::string& path) {
                      M::Play(id, loop, ParentOf(parent), position, rotation, layer, path);
                  })
        .Function("PlayLoop", [](std::uint16_t id, LuaValue parent) { M::PlayLoop(id, ParentOf(parent)); })
        .Function("Stop", [] { M::Stop(); })
        .Function("Stop", [](std::uint16_t id) { M::Stop(id); })
        .Function("Stop", [](std::uint16_t id, LuaValue parent) { M::Stop(id, ParentOf(parent)); })
        .Function<&M::SwitchParticle>("SwitchParticle")
        .StaticProperty("particleRoot", [] { return M::particleRoot(); });
}

void RegisterAssetsKinds(engine::ComponentRegistry& kinds) {
    kinds.Register<MvParticleManager>("MvParticleManager")
        .Base<engine::Behaviour>()
        .Field("particleId", &MvParticleManager::particleId, &MvParticleManager::SetParticleId);
}

void StartAssets(engine::Engine& engine, const ClientSettings&) {
    AssetRequestService::ServeSceneFields(engine);
}

}  // namespace rf
