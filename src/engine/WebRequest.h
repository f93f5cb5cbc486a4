#pragma once
// One HTTP(S) transfer on the engine's web client (libcurl's multi interface). Make it with Get, Post,
// PostMultipart or PostRaw, then either Send() it and yield it from a routine (it is an AsyncOperation:
// the routine resumes in the first routine pass after it finished), or SendSync() to block until it
// ends. A failed transfer (no connection, a certificate that does not validate, a limit hit, an error
// status) is done with a non-empty error(); a transfer that worked has error() == "".
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Enumerator.h"
#include "engine/Object.h"

namespace rf::engine {

class WebClient;

class WebRequest : public Object, public AsyncOperation, public std::enable_shared_from_this<WebRequest> {
  public:
    enum class EMethod : unsigned char { Get, Post };

    // One part of a multipart/form-data body; a part with a file name is sent as a file.
    struct FormPart {
        std::string name;
        std::string data;
        std::string fileName;
        std::string contentType;
    };

    static std::shared_ptr<WebRequest> Get(std::string url);
    // application/x-www-form-urlencoded fields, in the given order.
    static std::shared_ptr<WebRequest> Post(std::string url,
                                            std::vector<std::pair<std::string, std::string>> fields);
    static std::shared_ptr<WebRequest> PostMultipart(std::string url, std::vector<FormPart> parts);
    static std::shared_ptr<WebRequest> PostRaw(std::string url, std::string body, std::string contentType);

    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest() override;

    const char* KindName() const override { return "WebRequest"; }

    // Sets a request header before the request is sent.
    void SetRequestHeader(std::string name, std::string value);
    // Starts the transfer on the running engine's web client; later calls do nothing. Returns this
    // request, so a routine can write co_yield request->Send().
    std::shared_ptr<WebRequest> Send();
    // Runs the transfer to its end before returning (other transfers move on meanwhile). True when it
    // worked. A request already sent is waited for.
    bool SendSync();
    // Stops the transfer and frees what it holds; the request then reads as done with an error.
    void Dispose();

    bool IsDone() const override { return done_; }
    float Progress() const override;
    bool WaitsOnNetwork() const override { return client_ != nullptr && !done_; }

    bool isSent() const { return sent_; }
    const std::string& url() const { return url_; }
    EMethod method() const { return method_; }
    // The HTTP status of the last response, 0 when none arrived.
    long responseCode() const { return responseCode_; }
    const std::string& error() const { return error_; }
    const std::string& body() const { return body_; }
    std::string TakeBody() { return std::move(body_); }
    std::uint64_t bytesReceived() const { return received_; }
    // The expected body length from the response, -1 while unknown.
    std::int64_t contentLength() const { return contentLength_; }
    // The value of a response header (names compared without regard to case), "" when absent.
    std::string GetResponseHeader(const std::string& name) const;
    const std::map<std::string, std::string>& responseHeaders() const { return headers_; }

    // application/x-www-form-urlencoded text of the fields.
    static std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

  private:
    friend class WebClient;
    struct Key {};

  public:
    WebRequest(Key, EMethod method, std::string url);

  private:
    // The libcurl handle, set up for this request; made on first use.
    void* Handle();
    void Complete(int curlCode);
    void Fail(std::string error);
    void ReleaseHandle();
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);

    EMethod method_;
    std::string url_;
    std::string requestBody_;
    std::string contentType_;
    std::vector<FormPart> parts_;
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    void* easy_ = nullptr;
    void* mime_ = nullptr;
    void* headerList_ = nullptr;
    char errorBuffer_[256] = {};
    WebClient* client_ = nullptr;  // set while the transfer runs
    bool sent_ = false;
    bool done_ = false;
    long responseCode_ = 0;
    std::string statusLine_;
    std::string error_;
    std::string body_;
    std::uint64_t received_ = 0;
    std::int64_t contentLength_ = -1;
    std::map<std::string, std::string> headers_;  // lower-case names
};

}  // namespace rf::engine
