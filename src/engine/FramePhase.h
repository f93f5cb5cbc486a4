#pragma once
// The points of a frame where services and subsystems hook in, in the order a frame reaches them:
//   time update → fixed update → BeforeUpdate → component updates → AfterUpdate → RoutinePass (its
//   start, before any routine resumes) → routines → late updates → LateUpdate → Render → end-of-frame
//   routines → EndOfFrame → pending destroys.
#include <cstddef>

namespace rf::engine {

enum class EFramePhase : unsigned char {
    BeforeUpdate,  // the UI event system: handlers' effects are seen by the same frame's scripts
    AfterUpdate,   // tweens, layout rebuilds
    RoutinePass,   // web-transfer and socket polls: what finished is seen by the pass's routines
    LateUpdate,
    Render,
    EndOfFrame,
};

inline constexpr std::size_t FRAME_PHASE_COUNT = 6;

}  // namespace rf::engine
