#pragma once
// A move from the keys: the direction and the raw vector.
#include "engine/Math.h"
#include "engine/ui/BaseEventData.h"

namespace rf::engine {

enum class EMoveDirection : unsigned char { Left, Up, Right, Down, None };

class AxisEventData : public BaseEventData {
  public:
    using BaseEventData::BaseEventData;

    EMoveDirection moveDir = EMoveDirection::None;
    Vector2 moveVector;
};

}  // namespace rf::engine
