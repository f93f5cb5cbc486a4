/*
 * Requests the atlas table through AssetRequestService and, on completion, turns its parallel name
 * and sprite lists into a two-level map that Get searches. The table and the map live in the
 * client context's RunState, so each context has its own.
 */
#include "client/assets/MvAtlasManager.h"

#include "client/assets/AssetRequestService.h"
#include "client/context/ClientContext.h"

namespace rf {

MvAtlasManager::RunState& MvAtlasManager::Run() {
    return ClientContext::Current().Get<RunState>();
}

void MvAtlasManager::Initialize() {
    initialized = false;
    AssetRequestService::Current().Load(
        ATLAS_ASSET_NAME, ATLAS_LOCK_NAME,
        [](const std::string&, const std::shared_ptr<engine::Asset>& asset, const std::vector<std::any>&) {
            // A dropped request ends in OnAtlasLoaded too, with no asset, so initialized turns
            // true on that path as well.
            OnAtlasLoaded(asset);
        },
        {}, [] { OnAtlasLoaded(nullptr); });
}

void MvAtlasManager::OnAtlasLoaded(const std::shared_ptr<engine::Asset>& asset) {
    RunState& run = Run();
    // Set before the asset is checked: true means the request has ended, not that a table is
    // there. Without an atlas table the lookup stays empty.
    run.initialized = true;
    run.instance.reset();
    run.sprites.clear();
    auto table = std::dynamic_pointer_cast<engine::AtlasAsset>(asset);
    if (!table) return;
    run.instance = table;
    const auto& names = table->atlasNames();
    const auto& sprites = table->sprites();
    // Stops at the shorter list: with 3 names and 2 sprites, the third name is ignored.
    for (std::size_t i = 0; i < names.size() && i < sprites.size(); ++i) {
        auto& atlas = run.sprites[names[i]];
        // The first sprite of a name within an atlas wins.
        if (sprites[i]) atlas.emplace(sprites[i]->name(), sprites[i]);
    }
}

std::shared_ptr<engine::SpriteAsset> MvAtlasManager::Get(const std::string& atlasName,
                                                         const std::string& spriteName) {
    const RunState& run = Run();
    auto atlas = run.sprites.find(atlasName);
    if (atlas == run.sprites.end()) return nullptr;
    auto sprite = atlas->second.find(spriteName);
    return sprite == atlas->second.end() ? nullptr : sprite->second;
}

void MvAtlasManager::Add(const std::string& atlasName, std::shared_ptr<engine::SpriteAsset> sprite) {
    // Before a table is loaded the sprite is dropped.
    if (Run().instance) Run().instance->Add(atlasName, std::move(sprite));
}

}  // namespace rf
