#pragma once
// Sprites by atlas name and sprite name, from the one atlas table the game ships (the asset "Atlas",
// loaded under the lock name "UI"). Each Initialize replaces the lookup wholesale; until its load
// completes, Get answers from the previous table.
#include <map>
#include <memory>
#include <string>

#include "client/context/ContextField.h"
#include "engine/assets/AtlasAsset.h"
#include "engine/assets/SpriteAsset.h"

namespace rf {

class MvAtlasManager {
  public:
    static constexpr const char* ATLAS_ASSET_NAME = "Atlas";
    static constexpr const char* ATLAS_LOCK_NAME = "UI";

    struct RunState {
        bool initialized = false;
        std::shared_ptr<engine::AtlasAsset> instance;
        std::map<std::string, std::map<std::string, std::shared_ptr<engine::SpriteAsset>>> sprites;
    };
    static RunState& Run();
    static bool& InitializedSlot() { return Run().initialized; }
    static constexpr ContextField<bool, &InitializedSlot> initialized{};

    static void Initialize();
    // None when either level is missing.
    static std::shared_ptr<engine::SpriteAsset> Get(const std::string& atlasName,
                                                    const std::string& spriteName);
    // Appends to the loaded table (authoring); the lookup is not rebuilt.
    static void Add(const std::string& atlasName, std::shared_ptr<engine::SpriteAsset> sprite);
    // The completion of the "Atlas" request, with the asset or none.
    static void OnAtlasLoaded(const std::shared_ptr<engine::Asset>& asset);
};

}  // namespace rf
