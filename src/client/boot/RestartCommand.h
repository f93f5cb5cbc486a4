#pragma once
#include "client/context/Facade.h"

namespace rf {

// "Restart" (Util.Restart from the scripts): the boot state machine starts over from the version
// check in the next frame.
class RestartCommand final : public ICommand {
  public:
    void Execute(const FacadeMessage& message) override;
};

}  // namespace rf
