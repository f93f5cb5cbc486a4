#include "client/net/NetworkManager.h"

#include <nlohmann/json.hpp>

#include "client/bridge/Util.h"
#include "client/context/ClientContext.h"
#include "client/net/NetEventQueue.h"
#include "client/net/Protocal.h"
#include "client/net/SocketClient.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace rf {

NetworkManager::RunState::RunState() : mEvents(std::make_shared<NetEventQueue>()) {}

NetEventQueue& NetworkManager::Events() {
    return *ClientContext::Current().Get<RunState>().mEvents;
}

NetworkManager::NetworkManager() = default;
NetworkManager::~NetworkManager() = default;

void NetworkManager::Awake() {
    RunState& run = ClientContext::Current().Get<RunState>();
    events_ = run.mEvents;
    if (!socket_) socket_ = std::make_unique<SocketClient>(events_, run.xorKey, run.maxFrame);
    socket_->OnRegister();
}

void NetworkManager::OnDestroy() {
    if (socket_) socket_->OnRemove();
    Util::Log("~NetworkManager was destroy");
}

void NetworkManager::OnInit() {
    Util::CallMethod("Network", "Start");
}

void NetworkManager::Unload() {
    Util::CallMethod("Network", "Unload");
}

void NetworkManager::AddEvent(int code, std::string data) {
    Events().Add(code, std::move(data));
}

void NetworkManager::Connect(const std::string& host, int port) {
    socket_->ConnectServer(host, port);
}

void NetworkManager::Disconnect() {
    socket_->Close();
}

void NetworkManager::Send(std::span<const std::uint8_t> body) {
    socket_->WriteMessage(body);
}

void NetworkManager::Update() {
    if (socket_ && socket_->connected()) {
        socket_->OnRead();
        if (engine::Application::internetReachability() == engine::ENetworkReachability::NotReachable) {
            socket_->Close();
            events_->Add(Protocal::Internet);
        }
    }
    // What the I/O worker had to report, in the main thread's log.
    for (const auto& line : events_->TakeLogErrors()) engine::Log::Error(line);
    Deliver();
}

void NetworkManager::Deliver() {
    LuaManager* lua = Util::ScriptManager();
    if (!lua || !lua->HasState()) return;
    // Looked up once and kept; a restart closes the old state, so then it is looked up again.
    if (!luaFunction) {
        luaFunction = lua->State()->GetFunction("Network.OnSocket");
        if (!luaFunction) return;
    }
    events_->TakeAll(tempEvents);
    while (!tempEvents.empty()) {
        NetEvent e = std::move(tempEvents.front());
        tempEvents.pop_front();
        std::optional<std::string_view> data;
        if (e.code == Protocal::Message && !e.data.empty()) data = e.data;
        // A raising handler is logged by the call; the remaining events still go.
        luaFunction.Call(e.code, data);
    }
}

void NetworkManager::DumpState(nlohmann::json& out) const {
    out["connected"] = socket_ && socket_->connected();
}

}  // namespace rf
