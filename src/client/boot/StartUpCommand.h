#pragma once
#include "client/context/Facade.h"

namespace rf {

// Registers the socket command and adds the framework's managers, once per process.
class StartUpCommand final : public ICommand {
  public:
    void Execute(const FacadeMessage& message) override;
};

// "DispatchMessage": hands a (key, buffer) pair to Network.OnSocket.
class SocketCommand final : public ICommand {
  public:
    void Execute(const FacadeMessage& message) override;
};

}  // namespace rf
