#pragma once
// A routine that a scheduler above the engine steps by its own rules (stops, time-outs, a time budget,
// nesting with costs of its own) while the engine's pass keeps its place in the list and its waits.
// Each of its MoveNext calls is one scheduler step. While none of the scheduler's rules applies, the
// pass resumes the innermost coroutine directly instead (DirectHandle), and hands back a direct step
// that did anything but wait one frame (AfterDirectStep).
#include "engine/Enumerator.h"

namespace rf::engine {

class RoutineStepHook : public IEnumerator {
  public:
    // The coroutine the pass may resume in place of MoveNext, or null when the next step must be a full
    // one. The pass asks again after every full step, and when the routine's handle is refreshed.
    virtual Enumerator::Handle DirectHandle() const = 0;
    // Completes a direct resume that did not simply wait one frame (an error, an end, another wait);
    // false when the routine is over. gameNow is the game time of the pass.
    virtual bool AfterDirectStep(float gameNow) = 0;
};

}  // namespace rf::engine
