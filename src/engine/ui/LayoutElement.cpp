/*
 * Holds explicit layout sizes for an object and queues a layout rebuild when one of them changes.
 * The setters compare first and do nothing for an equal value; a real change goes through Changed,
 * which marks this rectangle and its parent. Enabling and disabling the component also call
 * Changed, since its sizes count only while it is live.
 */
#include "engine/ui/LayoutElement.h"

#include <nlohmann/json.hpp>

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace rf::engine {

std::unique_ptr<Component> LayoutElement::Clone() const {
    // Uses new because the copy constructor is protected, out of reach of std::make_unique.
    return std::unique_ptr<Component>(new LayoutElement(*this));
}

void LayoutElement::DumpState(nlohmann::json& out) const {
    out["ignoreLayout"] = ignoreLayout_;
    out["minWidth"] = minWidth_;
    out["minHeight"] = minHeight_;
    out["preferredWidth"] = preferredWidth_;
    out["preferredHeight"] = preferredHeight_;
    out["flexibleWidth"] = flexibleWidth_;
    out["flexibleHeight"] = flexibleHeight_;
    out["layoutPriority"] = layoutPriority_;
}

void LayoutElement::Changed() {
    auto* rect = dynamic_cast<RectTransform*>(transform());
    // Without a RectTransform there is no layout to redo, so the new value is just stored.
    if (!rect) return;
    // Ignoring changes the parent's children, a size changes what this object asks for.
    LayoutRebuilder::MarkLayoutForRebuild(rect);
    if (RectTransform* parent = rect->parentRect()) LayoutRebuilder::MarkLayoutForRebuild(parent);
}

// field must be one of this object's own size members. The value is stored before Changed runs, so
// a rebuild reads the new size.
void LayoutElement::Set(float& field, float value) {
    if (field == value) return;
    field = value;
    Changed();
}

void LayoutElement::SetIgnoreLayout(bool value) {
    if (ignoreLayout_ == value) return;
    ignoreLayout_ = value;
    Changed();
}

void LayoutElement::SetMinWidth(float value) {
    Set(minWidth_, value);
}
void LayoutElement::SetMinHeight(float value) {
    Set(minHeight_, value);
}
void LayoutElement::SetPreferredWidth(float value) {
    Set(preferredWidth_, value);
}
void LayoutElement::SetPreferredHeight(float value) {
    Set(preferredHeight_, value);
}
void LayoutElement::SetFlexibleWidth(float value) {
    Set(flexibleWidth_, value);
}
void LayoutElement::SetFlexibleHeight(float value) {
    Set(flexibleHeight_, value);
}

void LayoutElement::SetLayoutPriority(int value) {
    if (layoutPriority_ == value) return;
    layoutPriority_ = value;
    Changed();
}

}  // namespace rf::engine
