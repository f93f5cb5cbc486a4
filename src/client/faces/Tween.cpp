// Tweens and sequences as the scripts see them. Every kind of tween is bound, so whatever kind a host
// function hands out carries the tween members.
#include "client/faces/bind.h"
#include "engine/tween/JumpTween.h"
#include "engine/tween/LookAtTween.h"
#include "engine/tween/RotateTween.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ShakeTween.h"
#include "engine/tween/ValueTween.h"
#include "script/Class.h"
#include "script/FunctionRef.h"
#include "script/State.h"

namespace rf::faces {

using namespace engine;
using script::Class;
using script::FunctionRef;

void RegisterTween(script::State& state) {
    Class<Tween>(state, "Tween")
        .Base<Object>()
        .Method<&Tween::Play>("Play")
        .Method<&Tween::Pause>("Pause")
        .Method<&Tween::Restart>("Restart")
        .Method<&Tween::Kill>("Kill")
        .Method<&Tween::IsPlaying>("IsPlaying")
        .Method<&Tween::IsActive>("IsActive")
        .Method<&Tween::IsComplete>("IsComplete")
        // The callback holds the script function until the tween goes.
        .Method("OnComplete", [](Tween& t, FunctionRef fn) {
            if (!fn) return t.OnComplete(nullptr);
            return t.OnComplete([fn] { fn.Call(); });
        });

    Class<Sequence>(state, "Sequence")
        .Base<Tween>()
        .Method<&Sequence::Append>("Append")
        .Method<&Sequence::Join>("Join")
        .Method<&Sequence::Prepend>("Prepend");

    Class<FloatTween>(state, "FloatTween").Base<Tween>();
    Class<Vector3Tween>(state, "Vector3Tween").Base<Tween>();
    Class<JumpTween>(state, "JumpTween").Base<Tween>();
    Class<LookAtTween>(state, "LookAtTween").Base<Tween>();
    Class<RotateTween>(state, "RotateTween").Base<Tween>();
    Class<ShakeTween>(state, "ShakeTween").Base<Tween>();
}

}  // namespace rf::faces
