/*
 * Keeps a root canvas's rectangle matched to the screen and answers which canvas governs an
 * object. Enabling registers the canvas with the UI runtime and lays it out; later changes to the
 * scale settings lay it out again through ApplyScreenSize(). Ancestor walks decide whether a
 * canvas is a root, and only a root computes and stores a scale, which nested ones read.
 */
#include "engine/ui/Canvas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRuntime.h"

namespace rf::engine {

std::unique_ptr<Component> Canvas::Clone() const {
    return std::unique_ptr<Component>(new Canvas(*this));
}

void Canvas::DumpState(nlohmann::json& out) const {
    out["sortingOrder"] = sortingOrder_;
    out["overrideSorting"] = overrideSorting_;
    out["referenceResolution"] = {{"x", referenceResolution_.x}, {"y", referenceResolution_.y}};
    out["matchWidthOrHeight"] = matchWidthOrHeight_;
    out["scaleFactor"] = scaleFactor();
}

void Canvas::SetSortingOrder(int value) {
    // An unchanged value returns early and spares the UI runtime an invalidation.
    if (sortingOrder_ == value) return;
    sortingOrder_ = value;
    UIRuntime::InvalidateCurrent();
}

void Canvas::SetOverrideSorting(bool value) {
    if (overrideSorting_ == value) return;
    overrideSorting_ = value;
    UIRuntime::InvalidateCurrent();
}

void Canvas::SetScaleMode(EScaleMode value) {
    scaleMode_ = value;
    ApplyScreenSize();
}

void Canvas::SetReferenceResolution(Vector2 value) {
    referenceResolution_ = value;
    ApplyScreenSize();
}

void Canvas::SetMatchWidthOrHeight(float value) {
    matchWidthOrHeight_ = std::clamp(value, 0.0f, 1.0f);
    ApplyScreenSize();
}

// The search starts at the parent, so canvases on the same object do not count. A disabled canvas
// above does not count either, so the answer can change when one is toggled.
bool Canvas::isRootCanvas() const {
    Transform* parent = transform() ? transform()->parent() : nullptr;
    return !parent || !FindFor(parent->gameObject());
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* at = this;
    while (!at->isRootCanvas()) at = FindFor(at->transform()->parent()->gameObject());
    return const_cast<Canvas*>(at);
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* at = this;
    // Stops at the first overriding canvas, or at the root if none overrides.
    while (!at->overrideSorting_ && !at->isRootCanvas())
        at = FindFor(at->transform()->parent()->gameObject());
    return at;
}

Canvas* Canvas::FindFor(const GameObject* object) {
    for (const GameObject* g = object; g;) {
        for (Canvas* c : g->GetComponents<Canvas>())
            if (c->enabled()) return c;
        Transform* parent = g->transform()->parent();
        g = parent ? parent->gameObject() : nullptr;
    }
    return nullptr;
}

float Canvas::scaleFactor() const {
    return isRootCanvas() ? scaleFactor_ : rootCanvas()->scaleFactor_;
}

float Canvas::ComputeScale() const {
    if (scaleMode_ == EScaleMode::ConstantPixelSize) return 1.0f;
    float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    if (referenceResolution_.x <= 0 || referenceResolution_.y <= 0) return 1.0f;
    // Blending logarithms gives a weighted geometric mean. On a 1920 × 1440 screen against 1280 ×
    // 720 the ratios are 1.5 and 2, and a match of 0.5 gives about 1.73.
    float logWidth = std::log2(sw / referenceResolution_.x);
    float logHeight = std::log2(sh / referenceResolution_.y);
    float blended = logWidth + (logHeight - logWidth) * matchWidthOrHeight_;
    return std::pow(2.0f, blended);
}

void Canvas::ApplyScreenSize() {
    if (!gameObject() || !isRootCanvas()) return;
    auto* rect = dynamic_cast<RectTransform*>(transform());
    if (!rect) return;
    scaleFactor_ = ComputeScale();
    float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    // Origin at the bottom-left screen corner; canvas units times the scale are screen pixels.
    rect->SetAnchorMin({0, 0});
    rect->SetAnchorMax({0, 0});
    rect->SetPivot({0, 0});
    // Dividing by the scale cancels the local scale set below: 1920 × 1440 at scale 1.5 is 1280 ×
    // 960 canvas units.
    rect->SetSizeDelta({sw / scaleFactor_, sh / scaleFactor_});
    rect->SetAnchoredPosition3D({0, 0, 0});
    rect->SetLocalRotation(Quaternion::Identity());
    rect->SetLocalScale({scaleFactor_, scaleFactor_, 1});
    UIRuntime::InvalidateCurrent();
}

void Canvas::OnEnable() {
    UIRuntime::Get().AddCanvas(this);
    ApplyScreenSize();
}

void Canvas::OnDisable() {
    // The runtime may not exist at this point, and then there is nothing to unregister from.
    if (UIRuntime* ui = UIRuntime::Find()) ui->RemoveCanvas(this);
}

}  // namespace rf::engine
