#pragma once
// What a renderer draws with: a name and a main texture. Shared by every renderer that names it; a
// renderer asked for its own material makes a copy named "NAME (Instance)", which its owner destroys
// when it no longer needs it.
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/graphics/Texture.h"

namespace rf::engine {

class Material : public Object {
  public:
    static constexpr const char* INSTANCE_SUFFIX = " (Instance)";

    explicit Material(std::string name, std::shared_ptr<Texture> mainTexture = nullptr)
        : name_(std::move(name)), mainTexture_(std::move(mainTexture)) {}

    const char* KindName() const override { return "Material"; }

    const std::string& name() const { return name_; }
    void SetName(std::string value) { name_ = std::move(value); }
    const std::shared_ptr<Texture>& mainTexture() const { return mainTexture_; }
    void SetMainTexture(std::shared_ptr<Texture> value) { mainTexture_ = std::move(value); }

    // A copy of this material for one renderer, named with the instance suffix.
    std::shared_ptr<Material> MakeInstance() const;
    // Every handle reads it as gone from now on.
    void Destroy() { MarkDestroyed(); }

  private:
    std::string name_;
    std::shared_ptr<Texture> mainTexture_;
};

}  // namespace rf::engine
