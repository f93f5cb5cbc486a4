/*
 * Describes a region of a texture: the constructor clips the rectangle to the texture, and uvRect
 * later scales it to 0..1. The factories build on that constructor and return null when there is
 * no texture.
 */
#include "engine/graphics/Sprite.h"

#include <algorithm>
#include <utility>

#include "engine/assets/SpriteAsset.h"

namespace rf::engine {

Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
               SpriteBorder border)
    : texture_(std::move(texture)),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : DEFAULT_PIXELS_PER_UNIT),
      border_(border) {
    float w = texture_ ? static_cast<float>(texture_->width()) : 0.0f;
    float h = texture_ ? static_cast<float>(texture_->height()) : 0.0f;
    float x0 = std::clamp(rect.x, 0.0f, w), y0 = std::clamp(rect.y, 0.0f, h);
    // On a texture 100 wide, x 80 with width 50 ends at 100, leaving a width of 20. Having x0 as
    // the lower bound turns a negative width into 0.
    float x1 = std::clamp(rect.x + rect.width, x0, w), y1 = std::clamp(rect.y + rect.height, y0, h);
    rect_ = Rect(x0, y0, x1 - x0, y1 - y0);
    if (texture_) name_ = texture_->name();
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture) {
    if (!texture) return nullptr;
    // Measured before the texture is moved away below.
    Rect whole(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return std::make_shared<Sprite>(std::move(texture), whole);
}

std::shared_ptr<Sprite> Sprite::FromAsset(const SpriteAsset& asset) {
    if (!asset.texture()) return nullptr;
    auto sprite = std::make_shared<Sprite>(asset.texture(), asset.rect(), asset.pivot(),
                                           DEFAULT_PIXELS_PER_UNIT, asset.border());
    // Replaces the texture's name, which the constructor took.
    sprite->SetName(asset.name());
    return sprite;
}

Rect Sprite::uvRect() const {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return {};
    float w = static_cast<float>(texture_->width()), h = static_cast<float>(texture_->height());
    // On a texture 256 wide, x 64 and width 128 give 0.25 and 0.5.
    return Rect(rect_.x / w, rect_.y / h, rect_.width / w, rect_.height / h);
}

}  // namespace rf::engine
