#pragma once
// A copy of its graphic drawn behind it, offset by the effect distance in the effect colour.
#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace rf::engine {

class Shadow : public Behaviour {
  public:
    Shadow() = default;
    const char* KindName() const override { return "Shadow"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    Color effectColor() const { return effectColor_; }
    void SetEffectColor(Color value) { effectColor_ = value; }
    // Capped at ±600 per axis.
    Vector2 effectDistance() const { return effectDistance_; }
    void SetEffectDistance(Vector2 value);
    // The copy's alpha follows the graphic's.
    bool useGraphicAlpha() const { return useGraphicAlpha_; }
    void SetUseGraphicAlpha(bool value) { useGraphicAlpha_ = value; }

  protected:
    Shadow(const Shadow&) = default;

  private:
    Color effectColor_{0, 0, 0, 0.5f};
    Vector2 effectDistance_{1, -1};
    bool useGraphicAlpha_ = true;
};

}  // namespace rf::engine
