#pragma once
// Clips everything below it (and its own graphic) to its rectangle, shrunk by a padding (left, bottom,
// right, top); needs no graphic of its own. Softness is kept for drawing.
#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace rf::engine {

struct RectPadding {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const RectPadding&) const = default;
};

class RectMask2D : public Behaviour {
  public:
    RectMask2D() = default;
    const char* KindName() const override { return "RectMask2D"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    RectPadding padding() const { return padding_; }
    void SetPadding(RectPadding value);
    Vector2 softness() const { return softness_; }
    void SetSoftness(Vector2 value) { softness_ = value; }
    // The clipping rectangle in local space.
    Rect ClipRect() const;

  protected:
    RectMask2D(const RectMask2D&) = default;
    void OnEnable() override;
    void OnDisable() override;

  private:
    RectPadding padding_;
    Vector2 softness_;
};

}  // namespace rf::engine
