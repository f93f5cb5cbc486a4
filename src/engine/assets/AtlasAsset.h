#pragma once
// The atlas table: two parallel lists, sprite i belonging to atlas atlasNames[i]. The sprites are
// loaded with it from the same bundle.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/SpriteAsset.h"

namespace rf::engine {

class AtlasAsset : public Asset {
  public:
    AtlasAsset(std::string path, std::vector<std::string> atlasNames,
               std::vector<std::shared_ptr<SpriteAsset>> sprites);

    const char* KindName() const override { return "AtlasTable"; }

    const std::vector<std::string>& atlasNames() const { return atlasNames_; }
    const std::vector<std::shared_ptr<SpriteAsset>>& sprites() const { return sprites_; }
    // Appends an entry (authoring).
    void Add(std::string atlasName, std::shared_ptr<SpriteAsset> sprite);

  protected:
    void ReleasePayload() override;

  private:
    std::vector<std::string> atlasNames_;
    std::vector<std::shared_ptr<SpriteAsset>> sprites_;
};

}  // namespace rf::engine
