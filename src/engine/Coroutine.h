#pragma once
// The handle of one routine run by the engine's routine driver. Holding it keeps nothing alive but the
// record; the routine itself belongs to the driver until it ends or is stopped.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/Enumerator.h"

namespace rf::engine {

class Behaviour;
class RoutineDriver;

class Coroutine {
  public:
    enum class EState : unsigned char { Running, Finished, Stopped, Failed };

    Coroutine() = default;
    // A handle that is already over (nothing to run).
    explicit Coroutine(EState state) : state_(state) {}
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;

    EState State() const { return state_; }
    bool IsRunning() const { return state_ == EState::Running; }
    bool IsDone() const { return state_ != EState::Running; }
    // The behaviour that started it, or null for routines started on the driver directly.
    Behaviour* Owner() const { return owner_; }
    // Asks the driver to stop it; a routine stopping itself ends when it next yields.
    void Stop();
    // Asks the routine again which coroutine the pass may resume directly (see RoutineStepHook).
    void Refresh();
    // Game time of the routine's last direct resume in a pass, 0 if none.
    float LastDirectStep() const;

  private:
    friend class RoutineDriver;

    RoutineDriver* driver_ = nullptr;
    Behaviour* owner_ = nullptr;
    std::size_t index_ = 0;  // slot in the driver's list while running
    EState state_ = EState::Running;
    struct Routines {
        std::shared_ptr<IEnumerator> root;
        std::vector<std::shared_ptr<IEnumerator>> nested;
    };
    IEnumerator* Top() const { return nested_.empty() ? root_.get() : nested_.back().get(); }
    // Hands the routines over to be released by the caller, outside any list it is walking.
    Routines TakeRoutines() {
        Routines taken{std::move(root_), std::move(nested_)};
        root_.reset();
        nested_.clear();
        return taken;
    }

    // The routine, and the nested routines it waits on, innermost last (most have none, so the
    // common case costs no second allocation).
    std::shared_ptr<IEnumerator> root_;
    std::vector<std::shared_ptr<IEnumerator>> nested_;
};

}  // namespace rf::engine
