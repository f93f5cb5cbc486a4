#pragma once
// The time of the latest event any UI event forwarder passed on, shared by all of them for the run
// (one of the running engine's services).
namespace rf {

class UIEventClock final {
  public:
    float latestEventTime = 0;
};

}  // namespace rf
