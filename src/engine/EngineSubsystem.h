#pragma once
// Per-run state of an engine area that hooks the frame (the UI toolkit, built-in resources). The engine
// makes one of each kind on first use and destroys them after the scenes, in reverse order of making,
// so two engines one after another share nothing.
namespace rf::engine {

class EngineSubsystem {
  public:
    EngineSubsystem() = default;
    EngineSubsystem(const EngineSubsystem&) = delete;
    EngineSubsystem& operator=(const EngineSubsystem&) = delete;
    virtual ~EngineSubsystem() = default;
};

}  // namespace rf::engine
