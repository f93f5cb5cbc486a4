#pragma once
// The sizes a rectangle asks for, from the layout elements on its object: per kind (min, preferred,
// flexible) the highest-priority element with a say wins, the largest value on a tie. Preferred is never
// below min. Objects whose elements all say nothing ask for 0 (flexible: 0).
#include "engine/ui/RectTransform.h"

namespace rf::engine {

class LayoutUtility {
  public:
    static float GetMinSize(const RectTransform& rect, int axis);
    static float GetPreferredSize(const RectTransform& rect, int axis);
    static float GetFlexibleSize(const RectTransform& rect, int axis);
    static float GetMinWidth(const RectTransform& rect) { return GetMinSize(rect, 0); }
    static float GetPreferredWidth(const RectTransform& rect) { return GetPreferredSize(rect, 0); }
    static float GetFlexibleWidth(const RectTransform& rect) { return GetFlexibleSize(rect, 0); }
    static float GetMinHeight(const RectTransform& rect) { return GetMinSize(rect, 1); }
    static float GetPreferredHeight(const RectTransform& rect) { return GetPreferredSize(rect, 1); }
    static float GetFlexibleHeight(const RectTransform& rect) { return GetFlexibleSize(rect, 1); }
    // A layout ignorer on the object says so.
    static bool IgnoresLayout(const GameObject& object);
};

}  // namespace rf::engine
