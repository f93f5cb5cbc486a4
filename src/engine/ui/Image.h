#pragma once
// A sprite drawn into the rectangle: stretched whole (simple), nine-sliced by the sprite's border
// (sliced), repeated (tiled) or partly shown (filled, by fill amount along a method). Its preferred
// size is the sprite's size in canvas units.
#include <memory>

#include "engine/graphics/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"

namespace rf::engine {

enum class EImageType : unsigned char { Simple, Sliced, Tiled, Filled };
enum class EFillMethod : unsigned char { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic, public ILayoutElement {
  public:
    Image() = default;
    const char* KindName() const override { return "Image"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> value);
    // Shown instead of the sprite while set (selectable sprite swaps).
    const std::shared_ptr<Sprite>& overrideSprite() const { return overrideSprite_; }
    void SetOverrideSprite(std::shared_ptr<Sprite> value);
    const std::shared_ptr<Sprite>& activeSprite() const {
        return overrideSprite_ ? overrideSprite_ : sprite_;
    }

    EImageType type() const { return type_; }
    void SetType(EImageType value);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool value);
    EFillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(EFillMethod value);
    // 0..1, clamped.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float value);
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool value);
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int value);
    float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
    void SetPixelsPerUnitMultiplier(float value);

    // Canvas units per sprite pixel: the canvas's reference pixels per unit over the sprite's.
    float pixelsPerUnit() const;
    // Sizes the rectangle to the sprite.
    void SetNativeSize();
    // Where the sprite lands inside the rectangle (local space): the whole rectangle, or with
    // preserveAspect the largest centred part of the sprite's proportions.
    Rect DrawRect() const;

    float minWidth() const override;
    float preferredWidth() const override;
    float flexibleWidth() const override { return -1; }
    float minHeight() const override;
    float preferredHeight() const override;
    float flexibleHeight() const override { return -1; }

  protected:
    Image(const Image&) = default;

  private:
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> overrideSprite_;
    EImageType type_ = EImageType::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
    EFillMethod fillMethod_ = EFillMethod::Radial360;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    int fillOrigin_ = 0;
    float pixelsPerUnitMultiplier_ = 1.0f;
};

}  // namespace rf::engine
