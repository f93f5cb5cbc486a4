#pragma once
// A region of a texture drawn as one picture: the rectangle in texture pixels, the pivot (normalized
// within the rectangle) and the border that nine-slicing keeps unstretched (left, bottom, right, top).
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/graphics/SpriteBorder.h"
#include "engine/graphics/Texture.h"

namespace rf::engine {

class SpriteAsset;

class Sprite final : public Object {
  public:
    static constexpr float DEFAULT_PIXELS_PER_UNIT = 100.0f;

    // A rectangle outside the texture is clipped to it.
    Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
           float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT, SpriteBorder border = {});
    // The whole texture.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture);
    // A bundle's sprite over the bundle's own texture; null for a released one.
    static std::shared_ptr<Sprite> FromAsset(const SpriteAsset& asset);

    const char* KindName() const override { return "Sprite"; }

    const std::string& name() const { return name_; }
    void SetName(std::string value) { name_ = std::move(value); }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    const SpriteBorder& border() const { return border_; }
    bool HasBorder() const { return border_ != SpriteBorder{}; }
    // The rectangle as texture coordinates (0..1).
    Rect uvRect() const;

  private:
    std::string name_;
    std::shared_ptr<Texture> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
    SpriteBorder border_;
};

}  // namespace rf::engine
