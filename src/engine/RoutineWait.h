#pragma once
// When a yielded routine resumes. The engine's routine pass takes its waits from here, also for the
// routines of schedulers above it (RoutineStepHook), so the frame-exact rules live in one place:
//   - nothing, or an object the driver does not know: the next frame's routine pass;
//   - a timed wait: the first routine pass at or after its deadline (game time is scaled, real time is
//     not), never the pass in which it was yielded;
//   - an AsyncOperation: the first routine pass that sees it done, never the pass in which it was
//     yielded;
//   - end of frame: the end-of-frame pass of the same frame (the next one if yielded inside it).
// A driver looks at each waiting routine at most once per pass, and a routine that starts waiting
// during a pass is first looked at in the next one.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/Enumerator.h"
#include "engine/Time.h"

namespace rf::engine {

enum class EWait : unsigned char { Frame, GameSeconds, RealSeconds, EndOfFrame, Async, Done };

struct RoutineWait {
    // Frame times are sums of frame intervals; a deadline built from the same sums must not miss its
    // frame by a rounding error.
    static constexpr double TIME_EPSILON = 1e-9;

    union {
        double deadline;        // GameSeconds, RealSeconds
        AsyncOperation* async;  // Async (kept alive by the routine's Current())
    };
    EWait wait = EWait::Frame;

    RoutineWait() : deadline(0) {}

    // A one-frame wait is kept as the frame whose routine pass ends it, in the low 32 bits of the frame
    // count: such a wait never spans more than a frame, so the comparison below cannot wrap wrongly.
    // Drivers keep it beside the handle they resume, where their pass reads it.
    static std::uint32_t NextFrame(std::uint64_t frame) { return static_cast<std::uint32_t>(frame + 1); }
    static bool FrameReady(std::uint32_t readyFrame, std::uint64_t frame) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(frame) - readyFrame) >= 0;
    }

    // The wait of a routine that yielded `current` during frame `frame`; a one-frame wait's frame goes
    // to readyFrame.
    void Set(const YieldValue& current, std::uint64_t frame, std::uint32_t& readyFrame) {
        switch (current.kind) {
            case EYield::GameSeconds:
                wait = EWait::GameSeconds;
                deadline = Time::time() + current.seconds;
                return;
            case EYield::RealSeconds:
                wait = EWait::RealSeconds;
                deadline = Time::unscaledTime() + current.seconds;
                return;
            case EYield::EndOfFrame:
                wait = EWait::EndOfFrame;
                return;
            case EYield::Async:
                if (auto* op = dynamic_cast<AsyncOperation*>(current.object.get())) {
                    wait = EWait::Async;
                    async = op;
                    return;
                }
                break;
            default:
                break;
        }
        wait = EWait::Frame;
        readyFrame = NextFrame(frame);
    }

    // The times a pass compares deadlines with.
    struct PassTimes {
        std::uint64_t frame;
        double now;
        double unscaledNow;
        static PassTimes Current(std::uint64_t frame) {
            return {frame, Time::time() + TIME_EPSILON, Time::unscaledTime() + TIME_EPSILON};
        }
    };

    // Real seconds from now until this wait may be over: 0 when the next frame must look at it, +inf
    // while it only waits on the network (a transfer's end wakes the frame loop). nowReal is
    // realtimeSinceStartup, frameStart its value at the start of this frame.
    double SecondsUntilDue(double nowReal, double frameStart) const {
        constexpr double NEVER = std::numeric_limits<double>::infinity();
        const double spent = std::max(0.0, nowReal - frameStart);
        switch (wait) {
            case EWait::GameSeconds: {
                const float scale = Time::timeScale();
                if (scale <= 0) return NEVER;
                return std::max(0.0, (deadline - Time::time()) / scale - spent);
            }
            case EWait::RealSeconds:
                return std::max(0.0, deadline - Time::unscaledTime() - spent);
            case EWait::Async:
                return async->WaitsOnNetwork() ? NEVER : 0.0;
            case EWait::Done:
                return NEVER;
            default:
                return 0.0;
        }
    }

    // Whether the routine resumes in the routine pass with these times (end-of-frame waits never do).
    bool ReadyInPass(const PassTimes& t, std::uint32_t readyFrame) const {
        switch (wait) {
            case EWait::Frame:
                return FrameReady(readyFrame, t.frame);
            case EWait::GameSeconds:
                return t.now >= deadline;
            case EWait::RealSeconds:
                return t.unscaledNow >= deadline;
            case EWait::Async:
                return async->IsDone();
            default:
                return false;
        }
    }
};

}  // namespace rf::engine
