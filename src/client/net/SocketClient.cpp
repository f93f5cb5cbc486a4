/*
 * Carries framed messages over one TCP connection at a time, with the work split between the main
 * thread and a worker that runs the Asio handlers. ConnectServer, WriteMessage and Close post
 * their socket work to the worker, while OnRead polls the descriptor from the main thread and
 * turns complete frames into Message events. Both sides share a Connection through shared
 * pointers, and its closed flag, set under reportLock, silences handlers that finish late.
 * OnRegister has to run before OnRead, which uses the reassembler without a check.
 */
#include "client/net/SocketClient.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <asio.hpp>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "client/net/NetEventQueue.h"
#include "client/net/Protocal.h"
#include "core/wire/FrameCodec.h"
#include "core/wire/WireError.h"
#include "engine/Application.h"
#include "engine/Log.h"

namespace rf {

using asio::ip::tcp;

// The I/O worker: one thread running this client's Asio context until the client goes.
struct SocketClient::Worker {
    asio::io_context io;
    // Keeps io.run() from returning while no handler is queued, such as before the first connect.
    asio::executor_work_guard<asio::io_context::executor_type> work = asio::make_work_guard(io);
    // Declared last because the thread starts at once and uses io, which must already be built,
    // with the guard in place.
    std::thread thread{[this] { io.run(); }};

    ~Worker() {
        // Dropping the guard lets run() return once the remaining handlers are done; joining first
        // would wait forever.
        work.reset();
        thread.join();
    }
};

// One connection, shared by the main thread and the worker's handlers. The main thread reads the
// descriptor directly; the socket object itself is touched only on the worker.
struct SocketClient::Connection {
    explicit Connection(asio::io_context& io) : socket(io) {}

    tcp::socket socket;
    // The socket's native handle, kept apart so that the main thread can poll and read without
    // touching the socket object.
    int fd = -1;
    std::atomic<bool> isConnected{false};
    // Held while a handler decides to report, and while Close marks the connection gone, so nothing is
    // reported for a connection after Close returns.
    std::mutex reportLock;
    bool closed = false;
    // Worker only: frames waiting to go out, and whether a write is under way.
    std::deque<std::vector<std::uint8_t>> pending;
    // The bytes of the write under way. Asio only refers to them, so they must stay unchanged
    // until the write completes.
    std::vector<std::uint8_t> inflight;
    bool writing = false;

    template <typename Fn>
    void Report(Fn&& fn) {
        // The lock is held while fn runs and is not recursive, so fn must not call Report or Close
        // for this connection.
        std::lock_guard lock(reportLock);
        if (!closed) fn();
    }
};

namespace {

bool Reachable() {
    return engine::Application::internetReachability() != engine::ENetworkReachability::NotReachable;
}

void StartWrite(const std::shared_ptr<SocketClient::Connection>& conn,
                const std::shared_ptr<NetEventQueue>& events);

}  // namespace

SocketClient::SocketClient(std::shared_ptr<NetEventQueue> events, std::uint8_t key, std::uint64_t maxFrame)
    : events_(std::move(events)),
      key_(key),
      maxFrame_(maxFrame),
      worker_(std::make_unique<Worker>()),
      byteBuffer_(std::make_unique<std::uint8_t[]>(MAX_READ)) {}

SocketClient::~SocketClient() {
    // Close posts to the worker's context, so it has to come before the worker is destroyed.
    Close();
    worker_.reset();  // runs what is left (the close, aborted handlers), then joins
}

void SocketClient::OnRegister() {
    memoryStream_ = std::make_unique<core::FrameReassembler>(key_, maxFrame_);
}

void SocketClient::OnRemove() {
    Close();
    memoryStream_.reset();
}

bool SocketClient::connected() const {
    return client_ && client_->isConnected.load(std::memory_order_acquire);
}

bool SocketClient::canread() const {
    if (!client_) return false;
    int n = 0;
    // A stream that the server has ended also shows 0 waiting bytes, so false does not mean that
    // the connection is healthy; OnRead probes for that case.
    return ::ioctl(client_->fd, FIONREAD, &n) == 0 && n > 0;
}

void SocketClient::Close() {
    std::memset(byteBuffer_.get(), 0, MAX_READ);
    // Leftover bytes of a half-received frame would otherwise be taken as the start of the next
    // connection's first frame.
    if (memoryStream_) memoryStream_->Clear();
    if (!client_) return;
    {
        std::lock_guard lock(client_->reportLock);
        client_->closed = true;
    }
    // Cleared after closed is set: a connect handler that got in first is overwritten here, and a
    // later one is stopped by Report, so the flag cannot turn true again.
    client_->isConnected.store(false, std::memory_order_release);
    // The socket is closed on the worker, where its handlers run. The captured pointer keeps the
    // connection alive after client_ is reset, and operations aborted by the close find closed set
    // and report nothing.
    asio::post(worker_->io, [conn = client_] {
        std::error_code ignored;
        conn->socket.shutdown(tcp::socket::shutdown_both, ignored);
        conn->socket.close(ignored);
    });
    client_.reset();
}

void SocketClient::ConnectServer(const std::string& host, int port) {
    // Runs before anything can fail, so each early return below leaves no connection behind and
    // connected() false.
    Close();
    tcp::endpoint endpoint;
    try {
        tcp::resolver resolver(worker_->io);
        auto results = resolver.resolve(host, std::to_string(port), tcp::resolver::numeric_service);
        if (results.empty()) throw std::runtime_error("No such host is known: " + host);
        endpoint = results.begin()->endpoint();
    } catch (const std::exception& e) {
        engine::Log::Error(e.what());
        return;
    }
    currentAddressFamily_ =
        endpoint.address().is_v6() ? EAddressFamily::InterNetworkV6 : EAddressFamily::InterNetwork;
    if (!Reachable()) {
        events_->Add(Protocal::Internet);
        return;
    }
    auto conn = std::make_shared<Connection>(worker_->io);
    std::error_code ec;
    // Opening here on the main thread does not clash with the worker, because no handler shares
    // conn yet.
    conn->socket.open(endpoint.protocol(), ec);
    if (ec) {
        engine::Log::Error("Socket could not be created: " + ec.message());
        return;
    }
    conn->fd = conn->socket.native_handle();
    timeval timeout{1, 0};
    ::setsockopt(conn->fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(conn->fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Stored before the connect completes, so Close can cancel an attempt under way. Until the
    // handler sets isConnected, connected() stays false and WriteMessage refuses to send.
    client_ = conn;
    asio::post(worker_->io, [conn, endpoint, events = events_] {
        conn->socket.async_connect(endpoint, [conn, events](std::error_code error) {
            conn->Report([&] {
                if (error) {
                    // The connection never came up: say so, and let the scripts hear of it.
                    events->AddLogError("Connection failed:> " + error.message());
                    events->Add(Protocal::Exception);
                } else {
                    conn->isConnected.store(true, std::memory_order_release);
                    events->Add(Protocal::Connect);
                }
            });
        });
    });
}

namespace {

// Runs only on the worker, which is why pending, inflight and writing need no lock. With frames of
// 10 and 20 bytes waiting, one 30-byte write goes out; a frame posted meanwhile stays in pending
// until the completion handler starts the next write.
void StartWrite(const std::shared_ptr<SocketClient::Connection>& conn,
                const std::shared_ptr<NetEventQueue>& events) {
    // Everything waiting goes out in one write, so frames never interleave.
    conn->inflight.clear();
    for (auto& frame : conn->pending) conn->inflight.insert(conn->inflight.end(), frame.begin(), frame.end());
    conn->pending.clear();
    conn->writing = true;
    asio::async_write(conn->socket, asio::buffer(conn->inflight),
                      [conn, events](std::error_code ec, std::size_t) {
                          conn->writing = false;
                          if (ec) {
                              conn->Report([&] { events->AddLogError("OnWrite--->>>" + ec.message()); });
                              // A failed write drops the waiting frames and queues no event.
                              // Ending the connection is left to OnRead, the caller of
                              // OnDisconnected.
                              conn->pending.clear();
                              return;
                          }
                          if (!conn->pending.empty()) StartWrite(conn, events);
                      });
}

}  // namespace

void SocketClient::WriteMessage(std::span<const std::uint8_t> body) {
    if (body.empty()) return;
    if (!connected()) {
        engine::Log::Error("client.connected----->>false");
        return;
    }
    std::vector<std::uint8_t> frame;
    try {
        // Built on the main thread, so a body that cannot be framed is logged directly and nothing
        // is posted.
        frame = core::FrameCodec::Build(body, key_);
    } catch (const core::WireError& e) {
        engine::Log::Error(std::string("OnWrite--->>>") + e.what());
        return;
    }
    asio::post(worker_->io, [conn = client_, events = events_, frame = std::move(frame)]() mutable {
        conn->pending.push_back(std::move(frame));
        // With a write under way the frame just waits, since its completion handler picks up
        // pending. Starting a second one would overwrite inflight while Asio still reads it.
        if (!conn->writing) StartWrite(conn, events);
    });
}

void SocketClient::OnRead() {
    if (!connected()) return;
    const int fd = client_->fd;
    if (!canread()) {
        // Nothing waiting; see whether the server has closed its end or the connection has failed.
        std::uint8_t probe;
        // Peeking leaves the byte in the socket, so data that arrives between the two checks is
        // not lost but read on the next call. A result of 0 means the server ended the stream;
        // EAGAIN only means that it is quiet.
        const ssize_t r = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (r == 0) {
            OnDisconnected(DisType::Exception, "the server closed the connection");
        } else if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            OnDisconnected(DisType::Exception, std::strerror(errno));
        }
        return;
    }
    // One call takes at most MAX_READ bytes: 20000 waiting bytes are read as 8192, 8192 and 3616
    // over three calls.
    const ssize_t n = ::recv(fd, byteBuffer_.get(), MAX_READ, MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        OnDisconnected(DisType::Exception, std::strerror(errno));
        return;
    }
    if (n == 0) {
        OnDisconnected(DisType::Exception, "the server closed the connection");
        return;
    }
    try {
        memoryStream_->Feed(std::span(byteBuffer_.get(), static_cast<std::size_t>(n)));
        std::span<const std::uint8_t> body;
        // One read may complete no frame, one or several, and a partial one stays in the
        // reassembler for the next call. Bodies cut before a broken frame are already queued, so
        // the scripts get those messages ahead of the Exception event.
        while (memoryStream_->Next(body)) {
            events_->Add(Protocal::Message,
                         std::string(reinterpret_cast<const char*>(body.data()), body.size()));
        }
    } catch (const core::WireError& e) {
        OnDisconnected(DisType::Exception, e.what());
        return;
    }
    std::memset(byteBuffer_.get(), 0, static_cast<std::size_t>(n));
}

void SocketClient::OnDisconnected(DisType dis, const std::string& message) {
    // Closing first shuts out the worker's late reports, so none of them can follow the event
    // queued next.
    Close();
    events_->Add(dis == DisType::Exception ? Protocal::Exception : Protocal::Disconnect);
    engine::Log::Error("Connection was closed by the server:>" + message + " Distype:>" +
                       (dis == DisType::Exception ? "Exception" : "Disconnect"));
}

}  // namespace rf
