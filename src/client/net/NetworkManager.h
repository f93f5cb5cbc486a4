#pragma once
// The network manager: the framework manager that owns the game server connection, polls it once a
// frame and hands every queued connection event to the script function Network.OnSocket, in order,
// on the main thread. It is also the face the scripts send and connect through.
//
// The event queue is the run's (the client's context owns it), so events queued before the scripts
// define Network.OnSocket wait, in order, and are delivered in the first frame in which it exists.
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "client/net/NetEvent.h"
#include "engine/Behaviour.h"
#include "script/FunctionRef.h"

namespace rf {

class NetEventQueue;
class SocketClient;

class NetworkManager : public engine::Behaviour {
  public:
    // The run's shared part: the locked event queue every thread appends to.
    struct RunState {
        std::shared_ptr<NetEventQueue> mEvents;
        // The run's stream key and frame bound ([net] xor_key, max_frame), set when the client starts.
        std::uint8_t xorKey = 0x6B;
        std::uint64_t maxFrame = 16ull * 1024 * 1024;
        RunState();
    };
    static NetEventQueue& Events();

    NetworkManager();
    ~NetworkManager() override;
    const char* KindName() const override { return "NetworkManager"; }
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void DumpState(nlohmann::json& out) const override;

    // Network.Start and Network.Unload in the scripts.
    void OnInit();
    void Unload();
    // Appends an event to the queue; callable from any thread. Data only matters for a Message.
    static void AddEvent(int code, std::string data = {});
    void Connect(const std::string& host, int port);
    void Disconnect();
    void Send(std::span<const std::uint8_t> body);

    SocketClient* socket() const { return socket_.get(); }

  private:
    void Deliver();

    std::shared_ptr<NetEventQueue> events_;
    std::deque<NetEvent> tempEvents;
    std::unique_ptr<SocketClient> socket_;
    script::FunctionRef luaFunction;
};

}  // namespace rf
