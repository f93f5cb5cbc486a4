#pragma once
// The boot component: one step of the boot state machine per frame, from the version check to the
// running scripts, then "Game.Update" every frame; it forwards focus, pause and quit to the scripts.
#include <cstdint>

#include "client/context/ContextField.h"
#include "core/text/EnumNames.h"
#include "engine/Behaviour.h"

namespace rf {

class LuaManager;

class Main : public engine::Behaviour {
  public:
    enum class EState : std::uint8_t {
        None = 0,
        ResourceInitializing = 1,
        LuaInitializing = 2,
        GameInitializing = 3,
        Complete = 4,
    };
    static constexpr auto STATE_NAMES =
        core::EnumNames<EState>({{"None", EState::None},
                                 {"ResourceInitializing", EState::ResourceInitializing},
                                 {"LuaInitializing", EState::LuaInitializing},
                                 {"GameInitializing", EState::GameInitializing},
                                 {"Complete", EState::Complete}});

    // The run's boot state.
    struct RunState {
        EState state = EState::None;
    };
    static EState& StateSlot();
    static constexpr ContextField<EState, &StateSlot> state{};
    LuaManager* luaManager = nullptr;

    static void Restart();
    static const char* StateName(EState value);

    const char* KindName() const override { return "Main"; }
    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;

  private:
    static void SetState(EState value);
    LuaManager* LiveLuaManager() const;
};

}  // namespace rf
