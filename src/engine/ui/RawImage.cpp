/*
 * Keeps a texture and the part of it to show, and asks for a redraw when either really changes.
 * SetNativeSize turns the two into a rectangle size.
 */
#include "engine/ui/RawImage.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "engine/ui/RectTransform.h"

namespace rf::engine {

std::unique_ptr<Component> RawImage::Clone() const {
    return std::unique_ptr<Component>(new RawImage(*this));
}

void RawImage::DumpState(nlohmann::json& out) const {
    Graphic::DumpState(out);
    out["texture"] = texture_ ? nlohmann::json(texture_->name()) : nlohmann::json(nullptr);
    out["uvRect"] = {
        {"x", uvRect_.x}, {"y", uvRect_.y}, {"width", uvRect_.width}, {"height", uvRect_.height}};
}

void RawImage::SetTexture(std::shared_ptr<Texture> value) {
    // Compares the pointers, so setting the same texture again causes no redraw, even if its
    // content has changed.
    if (texture_ == value) return;
    texture_ = std::move(value);
    SetDrawDirty();
}

void RawImage::SetUvRect(Rect value) {
    if (uvRect_ == value) return;
    uvRect_ = value;
    SetDrawDirty();
}

void RawImage::SetNativeSize() {
    RectTransform* rect = rectTransform();
    if (!texture_ || !rect) return;
    // Bringing both anchors together makes the size delta the whole size, whatever the parent's
    // size.
    rect->SetAnchorMax(rect->anchorMin());
    // A 256 by 128 texture with a uvRect 0.5 wide and 1 high gives 128 by 128.
    rect->SetSizeDelta({static_cast<float>(texture_->width()) * uvRect_.width,
                        static_cast<float>(texture_->height()) * uvRect_.height});
}

}  // namespace rf::engine
