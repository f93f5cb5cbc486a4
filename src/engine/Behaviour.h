#pragma once
// A component that can be switched on and off and can run routines.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Coroutine.h"
#include "engine/Enumerator.h"

namespace rf::engine {

class Behaviour : public Component {
  public:
    Behaviour() = default;
    ~Behaviour() override;

    const char* KindName() const override { return "Behaviour"; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool IsEnabledSelf() const override { return enabled_; }

    // Runs the routine at once up to its first yield, then drives it from the frame loop. Routines of a
    // behaviour stop when it is destroyed or its object is deactivated (disabling it does not stop them).
    // On an inactive object nothing starts: the error is logged and a finished handle comes back.
    std::shared_ptr<Coroutine> StartCoroutine(std::shared_ptr<IEnumerator> routine);
    std::shared_ptr<Coroutine> StartCoroutine(Enumerator&& routine);
    void StopCoroutine(const std::shared_ptr<Coroutine>& routine);
    void StopAllCoroutines();
    // Routines of this behaviour that have not ended.
    std::size_t RunningCoroutineCount() const;

  protected:
    // The enabled flag is copied; routines are not.
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

  private:
    bool enabled_ = true;
    std::vector<std::shared_ptr<Coroutine>> routines_;
    std::size_t pruneAt_ = 16;
};

}  // namespace rf::engine
