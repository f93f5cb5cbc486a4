#pragma once
// A prefab or a particle template: a scene-object tree in the scene file format, kept as its JSON so
// the scene loader builds an instance from it each time one is asked for.
#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace rf::engine {

class PrefabAsset : public Asset {
  public:
    PrefabAsset(std::string path, core::EAssetType type, nlohmann::json scene);

    const char* KindName() const override { return "Prefab"; }

    const nlohmann::json& scene() const { return scene_; }

  protected:
    void ReleasePayload() override { scene_ = nullptr; }

  private:
    nlohmann::json scene_;
};

}  // namespace rf::engine
