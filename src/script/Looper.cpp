/*
 * Keeps the frame entry taken from the state at construction and passes each frame's times to it
 * unchanged.
 */
#include "script/Looper.h"

#include "script/State.h"

namespace rf::script {

Looper::Looper(const State& state) : entry_(state.FrameEntry()) {}

void Looper::Tick(double gameTime, double deltaTime, double unscaledTime, std::uint64_t frame) {
    entry_.Call(gameTime, deltaTime, unscaledTime, frame);
}

}  // namespace rf::script
