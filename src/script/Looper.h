#pragma once
// The per-frame looper: once per frame the client hands it the frame's times and it runs the bootstrap
// script's frame entry, which advances script timers and resumes suspended coroutines. It belongs to
// one state; once that state is closed (a restart) it does nothing.
#include <cstdint>

#include "script/FunctionRef.h"

namespace rf::script {

class State;

class Looper {
  public:
    Looper() = default;
    // Bound to the frame entry of a started state (empty, and so inert, before State::Start).
    explicit Looper(const State& state);

    void Tick(double gameTime, double deltaTime, double unscaledTime, std::uint64_t frame);
    bool IsAlive() const { return entry_.IsValid(); }

  private:
    FunctionRef entry_;
};

}  // namespace rf::script
