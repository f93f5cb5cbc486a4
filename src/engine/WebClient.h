#pragma once
// The engine's web transfers: one libcurl multi handle (which keeps connections open and reuses them
// for later requests to the same host), the trust settings every request gets, and the limits. The
// engine owns one, polls it at the start of every routine pass and sleeps on its sockets when a frame
// has nothing else to do.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

namespace rf::engine {

class WebRequest;

struct WebSettings {
    // Extra trusted CA certificates (PEM), added to the system's trust store.
    std::filesystem::path caFile;
    // Seconds to wait for a connection, and seconds a transfer may move no byte before it fails.
    double connectTimeout = 10;
    double stallTimeout = 30;
};

class WebClient {
  public:
    explicit WebClient(WebSettings settings = {});
    WebClient(const WebClient&) = delete;
    WebClient& operator=(const WebClient&) = delete;
    // Transfers still running end with the error "aborted".
    ~WebClient();

    const WebSettings& settings() const { return settings_; }

    // Starts a transfer; the client keeps the request alive until it ends.
    void Start(const std::shared_ptr<WebRequest>& request);
    // Stops a running transfer without completing it.
    void Abort(WebRequest& request);
    // Moves every transfer on and completes those that ended.
    void Poll();
    // Sleeps up to the given seconds on the transfers' sockets, letting them move bytes as they become
    // ready; returns true as soon as a transfer has ended (also one that ended before the call; its
    // completion is read by the next Poll), false when the time is up. Without transfers it sleeps.
    bool Wait(double seconds);
    // Sleeps the given seconds in full on the transfers' sockets, letting them move bytes meanwhile;
    // transfers that end are left for the next Poll (a paced frame loop's wait).
    void Idle(double seconds);
    // Polls until the request has ended.
    void RunUntilDone(WebRequest& request);
    std::size_t ActiveCount() const { return active_.size(); }
    // Body bytes received by every transfer of this client so far (what a rate display counts).
    std::uint64_t BytesReceived() const { return bytesReceived_; }

  private:
    friend class WebRequest;
    // Applies the trust settings and limits to a request's handle.
    void Configure(void* easy) const;
    void ReadCompletions();
    bool WaitFor(double seconds, bool stopOnEnd);

    WebSettings settings_;
    void* multi_ = nullptr;
    // The extra CA file and the system's certificate folder; empty when there is no extra file.
    std::string caFile_;
    std::string caPath_;
    std::unordered_map<void*, std::shared_ptr<WebRequest>> active_;
    std::uint64_t bytesReceived_ = 0;
};

}  // namespace rf::engine
