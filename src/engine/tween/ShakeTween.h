#pragma once
// Shakes a position around where it was when the tween started and puts it back there at the end.
//
// The path is drawn once, at the start, from the manager's seedable random source: `vibrato` swings
// per second (at least two in all), each one roughly opposite the last, turned off that line by up to
// `randomness` degrees (0 swings straight back and forth, 180 anywhere). A swing's reach is the
// direction scaled by `strength` per axis; an axis of strength 0 never moves. With fade-out the reach
// shrinks steadily to nothing.
#include <vector>

#include "engine/Math.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenAccessor.h"

namespace rf::engine {

class ShakeTween final : public Tween {
  public:
    Vector3 Strength() const { return strength_; }
    // The swing offsets from the start position, in order (empty until the tween starts).
    const std::vector<Vector3>& Swings() const { return swings_; }

  protected:
    void Startup() override;
    void ApplyAt(float eased, float linear) override;
    void ResetState() override;

  private:
    friend class TweenManager;
    ShakeTween() = default;

    Vector3 RandomDirection();

    TweenAccessor<Vector3> target_;
    Vector3 strength_;
    int vibrato_ = 10;
    float randomness_ = 90;
    bool snapping_ = false;
    bool fadeOut_ = true;
    Vector3 start_;
    std::vector<Vector3> swings_;
};

}  // namespace rf::engine
