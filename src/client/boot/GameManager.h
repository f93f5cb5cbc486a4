#pragma once
// The framework's game manager: keeps the manager object alive across scenes, sets the frame rate and
// tears the script state and the connection down when it goes.
#include "client/context/ContextField.h"
#include "engine/Behaviour.h"

namespace rf {

class GameManager : public engine::Behaviour {
  public:
    struct RunState {
        bool initialize = false;
    };
    static bool& InitializeSlot();
    static constexpr ContextField<bool, &InitializeSlot> initialize{};

    const char* KindName() const override { return "GameManager"; }
    void Awake() override;
    void OnDestroy() override;

    void CheckExtractResource();
    void OnResourceInited();
};

}  // namespace rf
