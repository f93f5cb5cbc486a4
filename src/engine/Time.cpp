/*
 * Holds the time line of the running engine in one TimeState, which State() fetches from the
 * engine's services at each call. BeginFrame advances game and unscaled time once per frame, and
 * the getters then return those stored values. NextFixedStep moves fixed time towards game time
 * one step per call, so it belongs after BeginFrame. While SetInFixedStep(true) holds, deltaTime
 * reports the fixed step instead of the frame's.
 */
#include "engine/Time.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/Engine.h"
#include "engine/Services.h"

namespace rf::engine {
namespace {

// The steady clock ignores changes to the system's wall clock, but its epoch is arbitrary, so
// callers subtract an origin.
double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct TimeState {
    EClockMode mode = EClockMode::Real;
    int fps = 0;
    int targetFrameRate = -1;
    std::uint64_t frame = 0;
    double time = 0;
    double unscaledTime = 0;
    double realTime = 0;  // the frame's real time on a fixed clock
    double fixedTime = 0;
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    bool inFixedStep = false;
    std::function<double()> clock;
    double origin = 0;         // clock reading at the start of the time line
    double lastFrameReal = 0;  // realtimeSinceStartup at the previous frame's start
};

TimeState& State() {
    return Engine::RunServices().Get<TimeState>();
}

double RawClock() {
    auto& s = State();
    return s.clock ? s.clock() : SteadySeconds();
}

}  // namespace

double Time::time() {
    return State().time;
}
float Time::deltaTime() {
    auto& s = State();
    return s.inFixedStep ? s.fixedDeltaTime : s.deltaTime;
}
double Time::unscaledTime() {
    return State().unscaledTime;
}
float Time::unscaledDeltaTime() {
    return State().unscaledDeltaTime;
}

double Time::realtimeSinceStartup() {
    auto& s = State();
    // A fixed clock lets no time pass inside a frame unless a test brings its own clock.
    if (s.mode == EClockMode::Fixed && !s.clock) return s.realTime;
    return RawClock() - s.origin;
}

double Time::ReadRealClock() {
    return realtimeSinceStartup();
}

float Time::timeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A scale of 0 stops game time while unscaled time runs on.
    State().timeScale = std::max(0.0f, scale);
}
std::uint64_t Time::frameCount() {
    return State().frame;
}
float Time::fixedDeltaTime() {
    return State().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Zero and negative steps are ignored: with a step of 0, NextFixedStep would return true
    // without end.
    if (seconds > 0) State().fixedDeltaTime = seconds;
}
double Time::fixedTime() {
    return State().fixedTime;
}
bool Time::inFixedTimeStep() {
    return State().inFixedStep;
}
float Time::maximumDeltaTime() {
    return State().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float seconds) {
    if (seconds > 0) State().maximumDeltaTime = seconds;
}
int Time::targetFrameRate() {
    return State().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    State().targetFrameRate = fps <= 0 ? -1 : fps;
}
EClockMode Time::clockMode() {
    return State().mode;
}

void Time::SetRealClock(std::function<double()> clock) {
    auto& s = State();
    // Keep realtimeSinceStartup continuous across the switch.
    double now = realtimeSinceStartup();
    s.clock = std::move(clock);
    // If the time line stands at 12 s and the new clock reads 100, the origin becomes 88, so the
    // next reading continues from 12.
    s.origin = RawClock() - now;
}

void Time::Install(Services& services, EClockMode mode, int fps, std::function<double()> clock) {
    auto& s = services.Add<TimeState>();
    s.clock = std::move(clock);
    s.mode = mode;
    s.fps = fps > 0 ? fps : 0;
    // RawClock() would look the state up through Engine::RunServices(), not in the services passed
    // in.
    s.origin = s.clock ? s.clock() : SteadySeconds();
}

double Time::FrameInterval() {
    auto& s = State();
    if (s.fps > 0) return 1.0 / s.fps;
    if (s.targetFrameRate > 0) return 1.0 / s.targetFrameRate;
    return s.mode == EClockMode::Fixed ? DEFAULT_FIXED_INTERVAL : 0.0;
}

void Time::BeginFrame() {
    auto& s = State();
    ++s.frame;
    double unscaled;
    double scaled;
    if (s.mode == EClockMode::Fixed) {
        unscaled = FrameInterval();
        scaled = unscaled * s.timeScale;
        s.realTime += unscaled;
    } else {
        double now = realtimeSinceStartup();
        // An injected clock may step back; the frame then counts as 0 s long.
        unscaled = std::max(0.0, now - s.lastFrameReal);
        s.lastFrameReal = now;
        // The cap comes before the scale: a 2 s stall at scale 0.5 moves unscaled time by 2 s and
        // game time by 1/3 * 0.5 = 1/6 s.
        scaled = std::min<double>(unscaled, s.maximumDeltaTime) * s.timeScale;
    }
    s.unscaledDeltaTime = static_cast<float>(unscaled);
    s.unscaledTime += unscaled;
    s.deltaTime = static_cast<float>(scaled);
    s.time += scaled;
}

void Time::SetInFixedStep(bool inside) {
    State().inFixedStep = inside;
}

bool Time::NextFixedStep() {
    auto& s = State();
    // The small tolerance keeps rounding in the sums from delaying a step that is just due. With
    // 0.02 s steps and game time at 0.033, the first call steps to 0.02 and the second returns
    // false, as 0.04 lies ahead.
    if (s.fixedTime + s.fixedDeltaTime > s.time + 1e-9) return false;
    s.fixedTime += s.fixedDeltaTime;
    return true;
}

void Time::SkipFixedSteps() {
    auto& s = State();
    // The next step falls due one full fixedDeltaTime after the current game time.
    s.fixedTime = s.time;
}

}  // namespace rf::engine
