#pragma once
// The root of a drawn UI tree. A root canvas is a screen-space overlay: it drives its own rectangle to
// fill the screen, laid out in canvas units from its reference resolution (1280 × 720 unless set) and
// scaled to the screen by matching its width, its height or a blend (log-space, as 0..1), so world
// space under it is screen pixels, y up, origin bottom left. A nested canvas draws with its parent
// unless it overrides the sorting. Higher sort orders draw over lower ones and are hit first.
#include "engine/Behaviour.h"
#include "engine/Math.h"

namespace rf::engine {

class RectTransform;

enum class ERenderMode : unsigned char { ScreenSpaceOverlay };
enum class EScaleMode : unsigned char { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Behaviour {
  public:
    static constexpr Vector2 DEFAULT_REFERENCE_RESOLUTION{1280.0f, 720.0f};

    Canvas() = default;
    const char* KindName() const override { return "Canvas"; }
    void DumpState(nlohmann::json& out) const override;
    std::unique_ptr<Component> Clone() const override;

    ERenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(ERenderMode value) { renderMode_ = value; }
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int value);
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool value);

    EScaleMode scaleMode() const { return scaleMode_; }
    void SetScaleMode(EScaleMode value);
    Vector2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(Vector2 value);
    // 0 matches the width, 1 the height.
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float value);
    float referencePixelsPerUnit() const { return referencePixelsPerUnit_; }
    void SetReferencePixelsPerUnit(float value) { referencePixelsPerUnit_ = value; }

    // Screen pixels per canvas unit (the root's; a nested canvas reports its root's).
    float scaleFactor() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The canvas whose sort order this one draws in: itself when root or overriding, else its parent's.
    const Canvas* sortingCanvas() const;
    // The nearest enabled canvas at or above an object.
    static Canvas* FindFor(const GameObject* object);

    // A root canvas lays its rectangle out over the screen again (the runtime calls it on a resize).
    void ApplyScreenSize();

  protected:
    Canvas(const Canvas&) = default;
    void OnEnable() override;
    void OnDisable() override;

  private:
    float ComputeScale() const;

    ERenderMode renderMode_ = ERenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    bool overrideSorting_ = false;
    EScaleMode scaleMode_ = EScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution_ = DEFAULT_REFERENCE_RESOLUTION;
    float matchWidthOrHeight_ = 0.0f;
    float referencePixelsPerUnit_ = 100.0f;
    float scaleFactor_ = 1.0f;
};

}  // namespace rf::engine
