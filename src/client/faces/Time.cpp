// The frame clock as the scripts see it.
#include "engine/Time.h"
#include "client/faces/bind.h"
#include "script/Class.h"
#include "script/State.h"

namespace rf::faces {

using engine::Time;

// Binds the frame clock as static members of a Time table, with no instance behind it. An
// assignment to timeScale goes through Time::SetTimeScale; the other values are tied straight to
// the engine's members and are read without a call by the script.
void RegisterTime(script::State& state) {
    script::Class<>(state, "Time")
        .StaticField<&Time::time>("time")
        .StaticField<&Time::deltaTime>("deltaTime")
        .StaticField<&Time::unscaledTime>("unscaledTime")
        .StaticField<&Time::unscaledDeltaTime>("unscaledDeltaTime")
        .StaticField<&Time::realtimeSinceStartup>("realtimeSinceStartup")
        .StaticField<&Time::frameCount>("frameCount")
        .StaticProperty<&Time::timeScale, &Time::SetTimeScale>("timeScale");
}

}  // namespace rf::faces
