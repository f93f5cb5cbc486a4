#pragma once
// How a tween reaches the value it animates: a getter, a setter and, optionally, the life token of
// the object that owns the value. The library knows nothing of scene objects; the client wires a
// transform's position, local position, scale or rotation (or a material's float) into one of these.
// When the owner's token reads as gone the tween stops touching the value and is killed.
#include <functional>
#include <memory>

#include "engine/Object.h"

namespace rf::engine {

template <typename T>
struct TweenAccessor {
    std::function<T()> get;
    std::function<void(T)> set;
    std::shared_ptr<LifeToken> owner;
};

}  // namespace rf::engine
