#pragma once
// A texture drawn into the rectangle through a texture rectangle in normalized coordinates.
#include <memory>

#include "engine/graphics/Texture.h"
#include "engine/ui/Graphic.h"

namespace rf::engine {

class RawImage : public Graphic {
  public:
    RawImage() = default;
    const char* KindName() const override { return "RawImage"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> value);
    Rect uvRect() const { return uvRect_; }
    void SetUvRect(Rect value);
    // Sizes the rectangle to the shown part of the texture.
    void SetNativeSize();

  protected:
    RawImage(const RawImage&) = default;

  private:
    std::shared_ptr<Texture> texture_;
    Rect uvRect_{0, 0, 1, 1};
};

}  // namespace rf::engine
