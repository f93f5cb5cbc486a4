#pragma once
// A prefab or a particle template: a scene-object tree in the scene file format, kept as its JSON so
// the scene loader builds an instance from it each time one is asked for.
#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace rf::engine {

class GameObject;
class Transform;

class PrefabAsset : public Asset {
  public:
    PrefabAsset(std::string path, core::EAssetType type, nlohmann::json scene);

    const char* KindName() const override { return "Prefab"; }

    const nlohmann::json& scene() const { return scene_; }

    // A new instance of the tree under parent (null: at the root of the active scene), built through
    // the scene loader with the running engine's kinds and woken like a loaded file. A template holds
    // exactly one root object. Throws SceneFileError (naming the asset's path) when the tree does not
    // build, and std::logic_error without an engine or once the asset is destroyed.
    GameObject* Instantiate(Transform* parent = nullptr) const;

  protected:
    void ReleasePayload() override { scene_ = nullptr; }

  private:
    nlohmann::json scene_;
};

}  // namespace rf::engine
