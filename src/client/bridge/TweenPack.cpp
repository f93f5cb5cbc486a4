/*
 * Builds tweens on transforms and places them in a caller's sequence. Each motion operation checks
 * the sequence, makes an accessor from TweenTargets, has TweenManager create the tween and passes
 * it to Placed, which tags it with its target and calls Add. Null sequences and targets raise
 * std::invalid_argument. The checks come before the tween is created, so a bad call leaves no
 * stray tween in the manager.
 */
#include "client/bridge/TweenPack.h"

#include <stdexcept>

namespace rf {

using engine::Quaternion;
using engine::Transform;
using engine::TweenAccessor;
using engine::TweenManager;
using engine::Vector3;

namespace {
// Returns its argument, so it can also be used inside an expression.
Transform* Require(Transform* t) {
    if (!t) throw std::invalid_argument("tween target is nil");
    return t;
}
void RequireSequence(engine::Sequence* sequence) {
    if (!sequence) throw std::invalid_argument("sequence is nil");
}
}  // namespace

// The lambdas capture the raw pointer, so the target is checked here, when the accessor is built,
// and not at the first update of the tween.
TweenAccessor<Vector3> TweenTargets::Position(Transform* t) {
    Require(t);
    return {[t] { return t->position(); }, [t](Vector3 v) { t->SetPosition(v); }, t->Life()};
}
TweenAccessor<Vector3> TweenTargets::LocalPosition(Transform* t) {
    Require(t);
    return {[t] { return t->localPosition(); }, [t](Vector3 v) { t->SetLocalPosition(v); }, t->Life()};
}
TweenAccessor<Vector3> TweenTargets::LocalScale(Transform* t) {
    Require(t);
    return {[t] { return t->localScale(); }, [t](Vector3 v) { t->SetLocalScale(v); }, t->Life()};
}
TweenAccessor<Quaternion> TweenTargets::Rotation(Transform* t) {
    Require(t);
    return {[t] { return t->rotation(); }, [t](Quaternion q) { t->SetRotation(q); }, t->Life()};
}

void TweenPack::Init() {
    TweenManager::Instance().Init(true, true);
}

// Animates a bare number from value to 0 and touches no object, so only its duration matters to a
// sequence. It is paused so that it does not run before it is placed.
engine::FloatTween* TweenPack::GetEmptyTween(float value, float duration) {
    auto* tween = TweenManager::Instance().Value(value, 0.0f, duration);
    tween->Pause();
    return tween;
}

engine::Sequence* TweenPack::GetEmptySequence() {
    auto* sequence = TweenManager::Instance().NewSequence();
    sequence->SetRecyclable(true);
    sequence->SetAutoKill(true);
    sequence->Pause();
    // The filler gives the sequence a length of 0.1 from the start. A tween of length 2 appended
    // next therefore runs from 0.1 to 2.1, while a prepended one goes before the filler.
    sequence->Append(GetEmptyTween(5.0f, 0.1f));
    return sequence;
}

void TweenPack::Add(engine::Sequence* sequence, engine::Tween* tween, int addKind) {
    if (!sequence) throw std::invalid_argument("sequence is nil");
    switch (static_cast<ETweenAddKind>(addKind)) {
        case ETweenAddKind::Join:
            sequence->Join(tween);
            break;
        case ETweenAddKind::Append:
            sequence->Append(tween);
            break;
        // Prepend and every unknown number end up here, so an addKind of 0 or 7 also places the
        // tween first.
        default:
            sequence->Prepend(tween);
            break;
    }
}

// Unlike Add, this sends unknown kinds to the end: 7 appends here but prepends there. Join (2)
// appends as well. Note that duration comes before value here, the reverse of GetEmptyTween.
engine::Tween* TweenPack::DoCountingTime(engine::Sequence* sequence, float duration, float value,
                                         int addKind) {
    if (!sequence) throw std::invalid_argument("sequence is nil");
    auto* tween = GetEmptyTween(value, duration);
    // A counting step never runs beside another: anything but Prepend goes to the end.
    if (static_cast<ETweenAddKind>(addKind) == ETweenAddKind::Prepend) {
        sequence->Prepend(tween);
    } else {
        sequence->Append(tween);
    }
    return tween;
}

namespace {
// The motion operations' common end: the tween is tagged with its target and placed by add kind.
engine::Tween* Placed(engine::Sequence* sequence, engine::Tween* tween, Transform* target, int addKind) {
    tween->SetTarget(target);
    TweenPack::Add(sequence, tween, addKind);
    return tween;
}
}  // namespace

engine::Tween* TweenPack::DoLocalMove(engine::Sequence* sequence, Transform* target, float x, float y,
                                      float z, float duration, int addKind) {
    // Add checks the sequence too, but it runs only after the tween exists; this check comes
    // first.
    RequireSequence(sequence);
    return Placed(sequence,
                  TweenManager::Instance().Move(TweenTargets::LocalPosition(target), {x, y, z}, duration),
                  target, addKind);
}

engine::Tween* TweenPack::DoMove(engine::Sequence* sequence, Transform* target, float x, float y, float z,
                                 float duration, int addKind) {
    RequireSequence(sequence);
    // Same as DoLocalMove, except that the accessor reads and writes the world position.
    return Placed(sequence,
                  TweenManager::Instance().Move(TweenTargets::Position(target), {x, y, z}, duration), target,
                  addKind);
}

engine::Tween* TweenPack::DoRotate(engine::Sequence* sequence, Transform* target, float x, float y, float z,
                                   float duration, int addKind) {
    RequireSequence(sequence);
    // The angles are passed as three plain numbers, while the accessor reads and writes the
    // rotation as a quaternion.
    return Placed(sequence,
                  TweenManager::Instance().Rotate(TweenTargets::Rotation(target), {x, y, z}, duration,
                                                  engine::ERotateMode::Literal),
                  target, addKind);
}

engine::Tween* TweenPack::DoShake(engine::Sequence* sequence, Transform* target, float duration,
                                  float strengthX, float strengthY, float strengthZ, int vibrato,
                                  int randomness, int addKind) {
    RequireSequence(sequence);
    // Shakes the world position, with a separate strength for each axis. The whole-number
    // randomness is widened to the float the manager takes.
    return Placed(sequence,
                  TweenManager::Instance().ShakePosition(TweenTargets::Position(target), duration,
                                                         {strengthX, strengthY, strengthZ}, vibrato,
                                                         static_cast<float>(randomness), false, true),
                  target, addKind);
}

engine::Tween* TweenPack::DoLookAt(engine::Sequence* sequence, Transform* target, float x, float y, float z,
                                   float duration, int addKind) {
    RequireSequence(sequence);
    Require(target);
    // The target's position is passed as a function, not a value, so the tween can read where the
    // target is at the time it asks. Only the rotation is written.
    return Placed(
        sequence,
        TweenManager::Instance().LookAt(
            TweenTargets::Rotation(target), [target] { return target->position(); }, {x, y, z}, duration),
        target, addKind);
}

}  // namespace rf
