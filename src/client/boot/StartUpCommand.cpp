#include "client/boot/StartUpCommand.h"

#include <utility>

#include "client/boot/GameManager.h"
#include "client/boot/ObjectPoolManager.h"
#include "client/bridge/LuaManager.h"
#include "client/bridge/Util.h"
#include "client/net/NetworkManager.h"

namespace rf {

void StartUpCommand::Execute(const FacadeMessage&) {
    auto& facade = Facade::Instance();
    facade.RegisterCommand("DispatchMessage", [] { return std::make_unique<SocketCommand>(); });
    facade.AddManager<LuaManager>("LuaManager");
    facade.AddManager<NetworkManager>("NetworkManager");
    facade.AddManager<ObjectPoolManager>("ObjectPoolManager");
    facade.AddManager<GameManager>("GameManager");
}

void SocketCommand::Execute(const FacadeMessage& message) {
    // The body is (key, buffer): the buffer travels as whatever script value the sender made of it.
    if (auto* pair = std::any_cast<std::pair<int, std::string>>(&message.body)) {
        Util::CallMethod("Network", "OnSocket", pair->first, pair->second);
    }
}

}  // namespace rf
