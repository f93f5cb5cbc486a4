#pragma once
// The running client's per-run state, in one object. Each subsystem keeps its own state type in its
// own folder and finds it here by type (ClientContext::Current().Get<MvResourceManager::RunState>());
// a slot is built on first use and torn down with the context, the last built first. The context
// itself is one of the running engine's services, so it goes when the run's engine goes, after the
// scenes and before the engine's own services; the next run starts from nothing.
//
// Threads other than the main one (socket I/O) never look the context up: whoever starts them hands
// them the slot they may touch, and the slot outlives them.
#include "engine/Services.h"

namespace rf {

class ClientContext {
  public:
    ClientContext() = default;
    ClientContext(const ClientContext&) = delete;
    ClientContext& operator=(const ClientContext&) = delete;

    // The running engine's context, made on first use; throws std::logic_error when no engine runs.
    static ClientContext& Current();

    // The slot of type T, built on first use.
    template <typename T>
    T& Get() {
        return slots_.GetOrAdd<T>();
    }
    template <typename T>
    T* Find() const noexcept {
        return slots_.Find<T>();
    }

  private:
    engine::Services slots_;
};

}  // namespace rf
