#pragma once
// The codes of the events the connection hands to Network.OnSocket.
namespace rf {

class Protocal {
  public:
    static constexpr int Connect = 101;     // the asynchronous connect completed
    static constexpr int Exception = 102;   // reading failed, the frame stream broke, or connecting failed
    static constexpr int Disconnect = 103;  // a disconnection of kind Disconnect (queued by scripts)
    static constexpr int Message = 104;     // one frame arrived; the event carries its body
    static constexpr int Internet = 105;    // the device has no network reachability
};

}  // namespace rf
