#pragma once
// One graphic under a ray cast. The pointers are good for the frame the cast was made in (destroys
// wait for the end of the frame); keep a Ref<GameObject> to hold on longer.
#include <cstdint>

#include "engine/Math.h"

namespace rf::engine {

class GameObject;
class Graphic;

struct RaycastResult {
    GameObject* gameObject = nullptr;
    Graphic* graphic = nullptr;
    // The sort order of the canvas it draws in, and its place in that canvas's drawing order.
    int sortingOrder = 0;
    std::uint32_t depth = 0;
    // Its place in the cast's front-to-back list.
    int index = 0;
    Vector2 screenPosition;

    bool IsValid() const { return gameObject != nullptr; }
    void Clear() { *this = RaycastResult{}; }
};

}  // namespace rf::engine
