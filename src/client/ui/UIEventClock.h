#pragma once
// The time of the latest event any UI event forwarder passed on, shared by all of them for the run.
#include "engine/Engine.h"
#include "engine/EngineSubsystem.h"

namespace rf {

class UIEventClock final : public engine::EngineSubsystem {
  public:
    explicit UIEventClock(engine::Engine&) {}

    float latestEventTime = 0;
};

}  // namespace rf
