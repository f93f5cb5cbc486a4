#pragma once
// Anything drawn on a canvas: a colour, a tint that selectables drive for their transitions (the
// renderer draws colour × tint × canvas-group alpha), and whether ray casts see it. Enabled graphics
// under an enabled canvas are what the event system's ray cast tests.
#include <cstdint>

#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace rf::engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
  public:
    Graphic() = default;
    const char* KindName() const override { return "Graphic"; }
    void DumpState(nlohmann::json& out) const override;

    Color color() const { return color_; }
    void SetColor(Color value);
    bool raycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value);
    // Set by selectable transitions; white when nothing drives it.
    Color tintColor() const { return tintColor_; }
    void SetTintColor(Color value);
    void SetTintAlpha(float alpha);

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // Grows whenever something the renderer draws from changes (colour, picture, text, fill).
    std::uint64_t drawVersion() const { return drawVersion_; }
    // The colour the renderer puts down: colour × tint × the canvas groups' alpha.
    Color EffectiveColor() const;

  protected:
    Graphic(const Graphic&) = default;
    void OnEnable() override;
    void OnDisable() override;
    // Something the picture is made from changed.
    void SetDrawDirty() { ++drawVersion_; }
    // The preferred size changed: the layout that holds this element is rebuilt.
    void SetLayoutDirty();

  private:
    Color color_{1, 1, 1, 1};
    Color tintColor_{1, 1, 1, 1};
    bool raycastTarget_ = true;
    std::uint64_t drawVersion_ = 1;
};

}  // namespace rf::engine
