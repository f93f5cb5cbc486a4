#pragma once
// Frame time as the game sees it. The engine advances it once per frame; everything read during a
// frame sees that frame's values, except realtimeSinceStartup, which reads the clock at the call.
//
// Clocks: `real` takes times from the steady system clock and paces frames; `fixed` advances game
// (scaled), unscaled and real time by exactly one frame interval per frame, so runs are repeatable.
#include <cstdint>
#include <functional>

namespace rf::engine {

class Services;

enum class EClockMode : unsigned char { Real, Fixed };

class Time {
  public:
    // The interval a fixed clock uses while nothing sets a frame rate.
    static constexpr double DEFAULT_FIXED_INTERVAL = 1.0 / 30.0;

    static double time();      // scaled game time at the start of this frame
    static float deltaTime();  // scaled; fixedDeltaTime inside FixedUpdate
    static double unscaledTime();
    static float unscaledDeltaTime();
    static double realtimeSinceStartup();  // live; a fixed clock without an injected source: the frame's
    static float timeScale();
    static void SetTimeScale(float scale);  // negative values are taken as 0
    static std::uint64_t frameCount();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static double fixedTime();
    static bool inFixedTimeStep();
    // The largest game-time step a real clock takes in one frame, so a long stall does not leap.
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float seconds);
    // −1 (or 0) means unlimited; the game manager sets 30.
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);
    static EClockMode clockMode();

    // Replaces the running engine's real clock source (seconds, any origin); null restores the steady
    // system clock. realtimeSinceStartup stays continuous across the switch; a new Engine starts from 0
    // with the clock its options name.
    static void SetRealClock(std::function<double()> clock);

  private:
    friend class Engine;

    // Lists a new time line among the services: zero times, the given clock mode, fixed frame rate
    // (0 = none) and real clock source (null: the steady system clock).
    static void Install(Services& services, EClockMode mode, int fps, std::function<double()> clock);
    // Advances to the next frame.
    static void BeginFrame();
    // The frame interval in seconds: --fps, else the target frame rate, else 1/30 (fixed) or 0 (real).
    static double FrameInterval();
    static double ReadRealClock();
    static void SetInFixedStep(bool inside);
    // Advances fixed time by one step when it is due; false when fixed time has caught up.
    static bool NextFixedStep();
    // Drops the fixed steps still owed (after too many in one frame).
    static void SkipFixedSteps();
};

}  // namespace rf::engine
