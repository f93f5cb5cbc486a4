// The network manager as the scripts see it.
#include "client/net/bind.h"

#include "client/bridge/Util.h"
#include "client/net/NetworkManager.h"
#include "script/Class.h"
#include "script/State.h"
#include "script/VarArgs.h"

namespace rf {

using script::Class;
using script::VarArgs;

void RegisterNetBindings(script::State& state) {
    Class<NetworkManager>(state, "NetworkManager")
        .Base<engine::Behaviour>()
        .Method<&NetworkManager::OnInit>("OnInit")
        .Method<&NetworkManager::Unload>("Unload")
        // Network.<name>(...) in the scripts, with the caller's arguments; nil when nothing answered.
        .Method("CallMethod", [](NetworkManager&, std::string_view name, VarArgs args) {
            auto results = Util::CallMethod("Network", name, args);
            return results ? std::move(*results) : script::ValueList();
        });
}

}  // namespace rf
