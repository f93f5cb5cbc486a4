#pragma once
// The game server connection: the socket, the send framing and the receive reassembly. It reports
// through the network manager's event queue and never talks to the scripts.
//
// Threads: connect and send complete on this client's I/O worker (standalone Asio), whose handlers
// only append to the event queue. Everything else runs on the main thread, and the per-frame read
// takes at most MAX_READ bytes that are already waiting, so the main thread never waits on the
// network. A connection that was closed (a new connect, a disconnect, a failure) reports nothing
// more: its late completions are dropped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "client/net/DisType.h"
#include "core/wire/FrameReassembler.h"

namespace rf {

class NetEventQueue;

enum class EAddressFamily : unsigned char { Unspecified, InterNetwork, InterNetworkV6 };

class SocketClient {
  public:
    static constexpr std::uint16_t header = 0x91C0;
    static constexpr int headerSize = 6;
    static constexpr std::size_t MAX_READ = 8192;

    SocketClient(std::shared_ptr<NetEventQueue> events, std::uint8_t key, std::uint64_t maxFrame);
    ~SocketClient();
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    void OnRegister();
    void OnRemove();

    // Closes the old connection, resolves host, and starts connecting to its first address; returns at
    // once. With no reachability queues event 105 and opens nothing.
    void ConnectServer(const std::string& host, int port);
    // Frames, scrambles and sends body; nothing for an empty body, an error line when not connected.
    void WriteMessage(std::span<const std::uint8_t> body);
    // One read of what is waiting, cut into frames (event 104 each). A read failure, a broken frame
    // length or the server closing the stream ends the connection with event 102.
    void OnRead();
    // Drops the partial frame and closes the socket; queues nothing.
    void Close();

    bool connected() const;
    bool canread() const;
    EAddressFamily currentAddressFamily() const { return currentAddressFamily_; }
    std::uint8_t xorKey() const { return key_; }

    // Opaque outside SocketClient.cpp: the I/O worker, and one connection as its handlers share it.
    struct Worker;
    struct Connection;

  private:
    void OnDisconnected(DisType dis, const std::string& message);

    std::shared_ptr<NetEventQueue> events_;
    std::uint8_t key_;
    std::uint64_t maxFrame_;
    std::unique_ptr<Worker> worker_;
    std::shared_ptr<Connection> client_;
    std::unique_ptr<core::FrameReassembler> memoryStream_;
    std::unique_ptr<std::uint8_t[]> byteBuffer_;
    EAddressFamily currentAddressFamily_ = EAddressFamily::Unspecified;
};

}  // namespace rf
