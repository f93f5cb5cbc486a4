#pragma once
// The script engine manager: owns the Lua state, binds the host classes into it, runs script files
// and calls script functions by dotted name. A per-frame looper on the same object advances the
// scripts' timers and suspended coroutines.
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Behaviour.h"
#include "script/Looper.h"
#include "script/State.h"

namespace rf {

class LuaLooper;

class LuaManager : public engine::Behaviour {
  public:
    static constexpr const char* BOOTSTRAP_SCRIPT = "Bootstrap";

    ~LuaManager() override;
    const char* KindName() const override { return "LuaManager"; }
    void OnDestroy() override;

    // Closes any previous state, then makes a fresh one with the native libraries and every host
    // class bound, the persistent Lua folder on its search path, the bootstrap run and the looper on.
    void InitStart();
    // The reader every state made from now on finds its scripts with (none: the search paths).
    void SetFileReader(std::shared_ptr<script::FileReader> reader) { fileReader_ = std::move(reader); }
    // Runs a script file found through the search paths; false (logged) when missing or it raised.
    bool DoFile(std::string_view name);
    // Calls a global function by dotted name; nothing happens when it does not exist.
    template <typename... A>
    void CallFunction(std::string_view name, A&&... args) {
        if (state_) state_->CallGlobal(name, std::forward<A>(args)...);
    }
    template <typename... A>
    std::optional<script::ValueList> CallFunctionResults(std::string_view name, A&&... args) {
        if (!state_) return std::nullopt;
        return state_->CallGlobalResults(name, std::forward<A>(args)...);
    }
    // A full collection of the script state.
    void LuaGC();
    // Closes the state: every function reference, coroutine and looper of it is dropped.
    void Close();

    script::State* State() const { return state_.get(); }
    bool HasState() const { return state_ && state_->IsOpen(); }
    // How many states this manager has started, and the running one's memory (0 without one).
    int starts() const { return starts_; }
    double MemoryKiB() const;

  private:
    std::unique_ptr<script::State> state_;
    std::shared_ptr<script::FileReader> fileReader_;
    int starts_ = 0;
};

// Drives the bootstrap script's per-frame entry with the frame's times, so script timers and
// suspended coroutines advance with the frames.
class LuaLooper : public engine::Behaviour {
  public:
    const char* KindName() const override { return "LuaLooper"; }
    void Update() override;
    void Attach(script::State* state);
    bool attached() const { return state_ != nullptr && state_->IsOpen(); }

  private:
    script::State* state_ = nullptr;
    script::Looper looper_;
};

}  // namespace rf
