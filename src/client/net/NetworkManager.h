#pragma once
// The network manager as the boot sequence knows it so far: it tells the scripts the network side is
// up (Network.Start) and down (Network.Unload). The connection itself arrives with the socket layer.
#include <string_view>

#include "engine/Behaviour.h"

namespace rf {

class NetworkManager : public engine::Behaviour {
  public:
    const char* KindName() const override { return "NetworkManager"; }
    void OnInit();
    void Unload();
};

}  // namespace rf
