#pragma once
// The part of a sprite that nine-slicing keeps unstretched, in pixels from each edge.
namespace rf::engine {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool operator==(const SpriteBorder&) const = default;
};

}  // namespace rf::engine
