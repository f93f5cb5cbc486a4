/*
 * Turns a sprite and its drawing options into the rectangle to draw and the preferred size for
 * layout. Setters raise the draw version when a value really changes, and those that affect the
 * preferred size also mark the layout. Sprite pixels become canvas units through pixelsPerUnit,
 * which SetNativeSize and the preferred sizes share.
 */
#include "engine/ui/Image.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace rf::engine {

std::unique_ptr<Component> Image::Clone() const {
    return std::unique_ptr<Component>(new Image(*this));
}

void Image::DumpState(nlohmann::json& out) const {
    Graphic::DumpState(out);
    // Names the assigned sprite, even while an override is set.
    out["sprite"] = sprite_ ? nlohmann::json(sprite_->name()) : nlohmann::json(nullptr);
    out["type"] = static_cast<int>(type_);
    out["fillAmount"] = fillAmount_;
    out["preserveAspect"] = preserveAspect_;
}

void Image::SetSprite(std::shared_ptr<Sprite> value) {
    if (sprite_ == value) return;
    sprite_ = std::move(value);
    SetDrawDirty();
    SetLayoutDirty();
}

void Image::SetOverrideSprite(std::shared_ptr<Sprite> value) {
    if (overrideSprite_ == value) return;
    overrideSprite_ = std::move(value);
    SetDrawDirty();
    SetLayoutDirty();
}

// The type decides whether the preferred size comes from the borders or the whole sprite, so
// layout is marked too.
void Image::SetType(EImageType value) {
    if (type_ == value) return;
    type_ = value;
    SetDrawDirty();
    SetLayoutDirty();
}

void Image::SetPreserveAspect(bool value) {
    if (preserveAspect_ == value) return;
    preserveAspect_ = value;
    SetDrawDirty();
}

void Image::SetFillCenter(bool value) {
    if (fillCenter_ == value) return;
    fillCenter_ = value;
    SetDrawDirty();
}

void Image::SetFillMethod(EFillMethod value) {
    if (fillMethod_ == value) return;
    fillMethod_ = value;
    SetDrawDirty();
}

void Image::SetFillAmount(float value) {
    // Clamped before comparing, so 1.5 on a full image changes nothing.
    value = std::clamp(value, 0.0f, 1.0f);
    if (fillAmount_ == value) return;
    fillAmount_ = value;
    SetDrawDirty();
}

void Image::SetFillClockwise(bool value) {
    if (fillClockwise_ == value) return;
    fillClockwise_ = value;
    SetDrawDirty();
}

void Image::SetFillOrigin(int value) {
    if (fillOrigin_ == value) return;
    fillOrigin_ = value;
    SetDrawDirty();
}

void Image::SetPixelsPerUnitMultiplier(float value) {
    // The floor keeps a zero or negative multiplier out of the preferred-size divisions.
    value = std::max(0.01f, value);
    if (pixelsPerUnitMultiplier_ == value) return;
    pixelsPerUnitMultiplier_ = value;
    SetDrawDirty();
    SetLayoutDirty();
}

// Sprite pixels per canvas unit: 200 against a reference of 100 gives 2, so a sprite 64 wide
// measures 32. Without a canvas the reference is 100.
float Image::pixelsPerUnit() const {
    float spritePpu = activeSprite() ? activeSprite()->pixelsPerUnit() : Sprite::DEFAULT_PIXELS_PER_UNIT;
    float reference = 100.0f;
    if (const Canvas* c = canvas()) reference = c->referencePixelsPerUnit();
    return spritePpu / reference;
}

void Image::SetNativeSize() {
    const auto& s = activeSprite();
    RectTransform* rect = rectTransform();
    if (!s || !rect) return;
    float ppu = pixelsPerUnit();
    // The anchors are brought together first, so that the size delta is the size itself and not an
    // addition to a stretched one.
    rect->SetAnchorMax(rect->anchorMin());
    rect->SetSizeDelta({s->rect().width / ppu, s->rect().height / ppu});
}

Rect Image::DrawRect() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    const auto& s = activeSprite();
    if (!preserveAspect_ || !s || s->rect().width <= 0 || s->rect().height <= 0 || r.width <= 0 ||
        r.height <= 0 || (type_ != EImageType::Simple && type_ != EImageType::Filled))
        return r;
    float spriteRatio = s->rect().width / s->rect().height;
    float rectRatio = r.width / r.height;
    Vector2 pivot = rt->pivot();
    // A relatively wider sprite keeps the width and gives up height, otherwise the reverse, and
    // the pivot splits the spare room. A square sprite in 200 x 100 becomes 100 wide, moved by 50
    // with pivot 0.5.
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

float Image::minWidth() const {
    return 0;
}

float Image::minHeight() const {
    return 0;
}

float Image::preferredWidth() const {
    const auto& s = activeSprite();
    if (!s) return 0;
    float ppu = pixelsPerUnit() * pixelsPerUnitMultiplier_;
    // Sliced and tiled images ask only for room for their borders: 10 + 10 at 2 pixels per unit
    // and multiplier 1 is 10. The multiplier does not affect the other types.
    if (type_ == EImageType::Sliced || type_ == EImageType::Tiled)
        return (s->border().left + s->border().right) / ppu;
    return s->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    const auto& s = activeSprite();
    if (!s) return 0;
    float ppu = pixelsPerUnit() * pixelsPerUnitMultiplier_;
    if (type_ == EImageType::Sliced || type_ == EImageType::Tiled)
        return (s->border().bottom + s->border().top) / ppu;
    return s->rect().height / pixelsPerUnit();
}

}  // namespace rf::engine
