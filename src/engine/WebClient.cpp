#include "engine/WebClient.h"

#include <curl/curl.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/AtomicFile.h"
#include "engine/WebRequest.h"

namespace rf::engine {
namespace {

CURLM* Multi(void* p) {
    return static_cast<CURLM*>(p);
}

void GlobalInit() {
    // libcurl's global set-up is once per process and not per run; it must happen before any thread
    // uses curl, so the first client does it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The system's trust store as a hashed certificate folder, which OpenSSL reads beside a CA file.
std::string SystemCertificateFolder() {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    std::vector<std::filesystem::path> candidates;
    if (info && info->capath) candidates.emplace_back(info->capath);
    candidates.emplace_back("/etc/ssl/certs");
    std::error_code error;
    for (const auto& path : candidates)
        if (std::filesystem::is_directory(path, error)) return path.string();
    return {};
}

}  // namespace

WebClient::WebClient(WebSettings settings) : settings_(std::move(settings)) {
    GlobalInit();
    if (!settings_.caFile.empty()) {
        // Extra CAs add to the system store rather than replace it: the CA file names ours, the
        // system's hashed folder the rest. The file is read once here so a bad one fails the run early.
        ReadFileBytes(settings_.caFile);
        caFile_ = settings_.caFile.string();
        caPath_ = SystemCertificateFolder();
    }
    multi_ = curl_multi_init();
    if (!multi_) throw std::runtime_error("cannot start the web client");
}

WebClient::~WebClient() {
    auto active = std::move(active_);
    active_.clear();
    for (auto& [easy, request] : active) {
        curl_multi_remove_handle(Multi(multi_), static_cast<CURL*>(easy));
        request->client_ = nullptr;
        request->Fail("aborted");
    }
    curl_multi_cleanup(Multi(multi_));
}

void WebClient::Configure(void* handle) const {
    CURL* easy = static_cast<CURL*>(handle);
    // Peers are always verified; the extra CA file only adds trust.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile_.empty()) {
        curl_easy_setopt(easy, CURLOPT_CAINFO, caFile_.c_str());
        if (!caPath_.empty()) curl_easy_setopt(easy, CURLOPT_CAPATH, caPath_.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::llround(settings_.connectTimeout * 1000)));
    // "No byte for stallTimeout seconds": below one byte per second for that long.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max(1.0, std::ceil(settings_.stallTimeout))));
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}

void WebClient::Start(const std::shared_ptr<WebRequest>& request) {
    CURL* easy = static_cast<CURL*>(request->Handle());
    if (!easy) return;  // Handle() already failed the request
    Configure(easy);
    CURLMcode code = curl_multi_add_handle(Multi(multi_), easy);
    if (code != CURLM_OK) {
        request->Fail(curl_multi_strerror(code));
        return;
    }
    request->client_ = this;
    active_[easy] = request;
    // Nothing is sent before the next poll; a transfer started now gets going at once.
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    ReadCompletions();
}

void WebClient::Abort(WebRequest& request) {
    auto it = active_.find(request.easy_);
    if (it == active_.end()) return;
    curl_multi_remove_handle(Multi(multi_), static_cast<CURL*>(request.easy_));
    request.client_ = nullptr;
    std::shared_ptr<WebRequest> keep = std::move(it->second);
    active_.erase(it);
}

void WebClient::Poll() {
    if (active_.empty()) return;
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    ReadCompletions();
}

void WebClient::ReadCompletions() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        CURLcode result = message->data.result;
        auto it = active_.find(easy);
        if (it == active_.end()) continue;
        std::shared_ptr<WebRequest> request = std::move(it->second);
        active_.erase(it);
        curl_multi_remove_handle(Multi(multi_), easy);
        request->client_ = nullptr;
        request->Complete(static_cast<int>(result));
    }
}

bool WebClient::Wait(double seconds) {
    return WaitFor(seconds, true);
}

void WebClient::Idle(double seconds) {
    WaitFor(seconds, false);
}

bool WebClient::WaitFor(double seconds, bool stopOnEnd) {
    if (seconds <= 0) return false;
    if (active_.empty()) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        return false;
    }
    using Clock = std::chrono::steady_clock;
    const auto end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    // A transfer that ended while the frame ran waits for the next Poll: nothing to sleep for.
    if (stopOnEnd && running < static_cast<int>(active_.size())) return true;
    const int before = running;
    for (;;) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        // libcurl shortens the wait to its own timers (connect and stall limits, TLS), so those still
        // fire while we sleep.
        int events = 0;
        curl_multi_poll(Multi(multi_), nullptr, 0, static_cast<int>(left), &events);
        curl_multi_perform(Multi(multi_), &running);
        if (stopOnEnd && running < before) return true;
        if (running == 0) {
            // Nothing left to move bytes for: the rest of the time is a plain sleep.
            auto rest = end - Clock::now();
            if (rest > Clock::duration::zero()) std::this_thread::sleep_for(rest);
            return false;
        }
    }
}

void WebClient::RunUntilDone(WebRequest& request) {
    while (!request.IsDone()) {
        Poll();
        if (request.IsDone()) break;
        int events = 0;
        curl_multi_poll(Multi(multi_), nullptr, 0, 100, &events);
    }
}

}  // namespace rf::engine
