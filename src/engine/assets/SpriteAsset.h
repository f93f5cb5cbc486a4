#pragma once
// A sprite: a rectangle of a texture with its pivot (0..1 of the rectangle) and its border (left,
// bottom, right, top, in pixels) for nine-slicing. It holds its texture.
#include <memory>

#include "engine/Math.h"
#include "engine/assets/Asset.h"
#include "engine/graphics/SpriteBorder.h"
#include "engine/graphics/Texture.h"

namespace rf::engine {

class SpriteAsset : public Asset {
  public:
    SpriteAsset(std::string path, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot,
                SpriteBorder border);

    const char* KindName() const override { return "Sprite"; }

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    const Vector2& pivot() const { return pivot_; }
    const SpriteBorder& border() const { return border_; }

  protected:
    void ReleasePayload() override { texture_.reset(); }

  private:
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_;
    SpriteBorder border_;
};

}  // namespace rf::engine
