#pragma once
// The state of one pointer button as the input module tracks it, handed to every pointer event:
// where it is and how it moved, where it was pressed, which button, how many clicks in a row, the
// objects it is over, pressed on and dragging, the casts under it and the scroll delta. Objects are
// held as handles, so one destroyed meanwhile reads as null.
#include <cstdint>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/BaseEventData.h"
#include "engine/ui/RaycastResult.h"

namespace rf::engine {

enum class EPointerButton : unsigned char { Left = 0, Right = 1, Middle = 2 };

class PointerEventData : public BaseEventData {
  public:
    using BaseEventData::BaseEventData;

    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector2 scrollDelta;
    EPointerButton button = EPointerButton::Left;
    int clickCount = 0;
    double clickTime = 0;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool dragging = false;
    int pointerId = -1;

    // The casts of this frame: good until the frame ends (see RaycastResult).
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;
    // Everything the pointer entered, from the hit object up.
    std::vector<Ref<GameObject>> hovered;

    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    bool IsScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
};

}  // namespace rf::engine
