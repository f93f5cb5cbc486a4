#include "engine/assets/PrefabAsset.h"

namespace rf::engine {

PrefabAsset::PrefabAsset(std::string path, core::EAssetType type, nlohmann::json scene)
    : Asset(std::move(path), type), scene_(std::move(scene)) {}

}  // namespace rf::engine
