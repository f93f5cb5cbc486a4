/*
 * Gives a component an on/off flag and a list of the running routines it started, so they can be
 * counted and stopped together, while the engine's routine driver steps them.
 */
#include "engine/Behaviour.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace rf::engine {
Behaviour::~Behaviour() {
    StopAllCoroutines();
}

void Behaviour::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    RefreshLive();
}

std::shared_ptr<Coroutine> Behaviour::StartCoroutine(Enumerator&& routine) {
    return StartCoroutine(std::move(routine).Share());
}

std::shared_ptr<Coroutine> Behaviour::StartCoroutine(std::shared_ptr<IEnumerator> routine) {
    Engine* engine = Engine::Current();
    GameObject* owner = gameObject();
    if (!engine || !owner || !owner->activeInHierarchy() || IsPendingDestroy() || owner->IsPendingDestroy()) {
        Log::Error(std::string("Coroutine couldn't be started because the game object '") +
                   (owner ? owner->name() : std::string()) + "' is inactive or destroyed");
        return std::make_shared<Coroutine>(Coroutine::EState::Stopped);
    }
    // Ended handles are dropped now and then, so a behaviour that starts many short routines stays small.
    if (routines_.size() >= pruneAt_) {
        std::erase_if(routines_, [](const std::shared_ptr<Coroutine>& c) { return c->IsDone(); });
        // The threshold follows the survivors: 20 still running put the next sweep at 40, while 5
        // keep it at 16, so a long list is not rescanned on every start.
        pruneAt_ = std::max<std::size_t>(16, routines_.size() * 2);
    }
    auto handle = engine->Routines().Start(std::move(routine), this);
    // The routine has already run to its first yield, so one that ended there is returned but not
    // kept.
    if (handle->IsRunning()) routines_.push_back(handle);
    return handle;
}

void Behaviour::StopCoroutine(const std::shared_ptr<Coroutine>& routine) {
    if (routine && routine->Owner() == this) routine->Stop();
}

void Behaviour::StopAllCoroutines() {
    // The list is emptied before any Stop, so a call back into this behaviour from there cannot
    // change the vector being walked.
    auto routines = std::move(routines_);
    routines_.clear();
    for (auto& r : routines) r->Stop();
}

std::size_t Behaviour::RunningCoroutineCount() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& c) { return c->IsRunning(); }));
}

}  // namespace rf::engine
