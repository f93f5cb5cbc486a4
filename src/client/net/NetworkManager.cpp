/*
 * Calls Network.Start and Network.Unload in the scripts and ignores what they return.
 */
#include "client/net/NetworkManager.h"

#include "client/bridge/Util.h"

namespace rf {

void NetworkManager::OnInit() {
    Util::CallMethod("Network", "Start");
}

void NetworkManager::Unload() {
    Util::CallMethod("Network", "Unload");
}

}  // namespace rf
