/*
 * Carries one HTTP request from its factory to a finished state with an error text when it failed.
 * Send and SendSync hand the request to a web client, Handle builds the libcurl handle from the
 * stored method, headers and body, and libcurl feeds the reply through OnHeader and OnBody into
 * the fields the getters read. Complete turns libcurl's code and the HTTP status into the final
 * error, while Fail records ends that have no result from libcurl. A request runs once: sent_ bars
 * a second start, so its headers must be set before sending.
 */
#include "engine/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/Engine.h"
#include "engine/WebClient.h"

namespace rf::engine {
namespace {

// std::tolower is undefined for negative values other than EOF, hence the unsigned char.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The result is a view into the caller's buffer and must not outlive it. On header lines this also
// strips the closing CR LF.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Byte 0xE9 gives c >> 4 = 14 and c & 15 = 9, so it is written as "%E9". The unsigned char keeps
// both indexes within 0 to 15.
void AppendEscaped(std::string& out, std::string_view text) {
    static const char* HEX = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
}

}  // namespace

// Key steers creation through the factories, whose make_shared gives the shared owner that
// shared_from_this needs in Send and SendSync.
WebRequest::WebRequest(Key, EMethod method, std::string url) : method_(method), url_(std::move(url)) {}

WebRequest::~WebRequest() {
    // Abort comes first because libcurl wants an easy handle out of its multi handle before it is
    // cleaned up.
    if (client_) client_->Abort(*this);
    ReleaseHandle();
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Key{}, EMethod::Get, std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url,
                                             std::vector<std::pair<std::string, std::string>> fields) {
    auto request = std::make_shared<WebRequest>(Key{}, EMethod::Post, std::move(url));
    request->requestBody_ = EncodeForm(fields);
    request->contentType_ = "application/x-www-form-urlencoded";
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostMultipart(std::string url, std::vector<FormPart> parts) {
    auto request = std::make_shared<WebRequest>(Key{}, EMethod::Post, std::move(url));
    // No content type is stored, since libcurl writes the multipart header with its boundary. An
    // empty list makes Handle post an empty plain body instead.
    request->parts_ = std::move(parts);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::PostRaw(std::string url, std::string body, std::string contentType) {
    auto request = std::make_shared<WebRequest>(Key{}, EMethod::Post, std::move(url));
    request->requestBody_ = std::move(body);
    request->contentType_ = std::move(contentType);
    return request;
}

std::string WebRequest::EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Even a first field with empty name and value leaves "=" in out, so this test separates
        // correctly. The fields q = "a b" and x = "1" give "q=a+b&x=1".
        if (!out.empty()) out += '&';
        AppendEscaped(out, name);
        out += '=';
        AppendEscaped(out, value);
    }
    return out;
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    // Handle copies these headers into libcurl's list once, so a late one would have no effect.
    // Setting a name twice sends two lines rather than replacing the first.
    if (sent_) return;
    requestHeaders_.emplace_back(std::move(name), std::move(value));
}

float WebRequest::Progress() const {
    if (done_) return 1.0f;
    if (contentLength_ <= 0) return 0.0f;
    // 150 of 600 bytes give 0.25; the cap holds the value at 1 if more arrives than was announced.
    return std::min(1.0f, static_cast<float>(static_cast<double>(received_) / contentLength_));
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    auto it = headers_.find(Lower(name));
    return it == headers_.end() ? std::string() : it->second;
}

void* WebRequest::Handle() {
    if (easy_) return easy_;
    CURL* easy = curl_easy_init();
    if (!easy) {
        Fail("cannot create a transfer");
        return nullptr;
    }
    // Stored before the setup goes on, so ReleaseHandle can free it whatever happens next; mime_
    // is stored early for the same reason.
    easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebRequest::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_slist* headers = nullptr;
    if (method_ == EMethod::Post) {
        if (!parts_.empty()) {
            curl_mime* mime = curl_mime_init(easy);
            mime_ = mime;
            for (const FormPart& part : parts_) {
                curl_mimepart* field = curl_mime_addpart(mime);
                curl_mime_name(field, part.name.c_str());
                curl_mime_data(field, part.data.data(), part.data.size());
                if (!part.fileName.empty()) curl_mime_filename(field, part.fileName.c_str());
                if (!part.contentType.empty()) curl_mime_type(field, part.contentType.c_str());
            }
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
        } else {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // libcurl keeps this pointer without copying the bytes, so requestBody_ must stay
            // unchanged until the transfer is over. The explicit size lets the body contain zero
            // bytes.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, requestBody_.data());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requestBody_.size()));
            if (!contentType_.empty())
                headers = curl_slist_append(headers, ("Content-Type: " + contentType_).c_str());
        }
    }
    for (const auto& [name, value] : requestHeaders_)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    if (headers) {
        // libcurl does not copy the list either; it is kept here until ReleaseHandle frees it.
        headerList_ = headers;
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    }
    return easy_;
}

std::shared_ptr<WebRequest> WebRequest::Send() {
    auto self = shared_from_this();
    if (sent_) return self;
    sent_ = true;
    Engine* engine = Engine::Current();
    if (!engine) {
        // The caller still gets a request that is done, so a routine yielding it does not wait
        // forever.
        Fail("no engine is running");
        return self;
    }
    engine->Web().Start(self);
    return self;
}

bool WebRequest::SendSync() {
    if (!sent_) {
        sent_ = true;
        Engine* engine = Engine::Current();
        if (engine) {
            engine->Web().Start(shared_from_this());
            engine->Web().RunUntilDone(*this);
        } else {
            // Without an engine a client made for this one call drives the transfer, and it goes
            // away when the block ends.
            WebClient client;
            client.Start(shared_from_this());
            client.RunUntilDone(*this);
        }
    } else if (client_) {
        client_->RunUntilDone(*this);
    }
    return done_ && error_.empty();
}

void WebRequest::Dispose() {
    if (client_) client_->Abort(*this);
    if (!done_) {
        // Marks a request that was never sent as used, so a later Send or SendSync cannot start
        // it.
        sent_ = true;
        Fail("aborted");
    }
    ReleaseHandle();
    body_.clear();
    // clear() alone would keep the capacity allocated.
    body_.shrink_to_fit();
}

void WebRequest::Complete(int curlCode) {
    CURL* easy = static_cast<CURL*>(easy_);
    long status = 0;
    // The status has to be read before ReleaseHandle below frees the handle.
    if (easy) curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    responseCode_ = status;
    if (curlCode != CURLE_OK) {
        std::string text = curl_easy_strerror(static_cast<CURLcode>(curlCode));
        std::string detail(errorBuffer_);
        while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
        // The error buffer often says more than the general text for the code, so it is appended
        // unless it is empty or identical.
        if (!detail.empty() && detail != text) text += ": " + detail;
        error_ = std::move(text);
    } else if (status >= 400) {
        // The transfer itself worked, but a status such as 404 counts as failure: the error
        // becomes the whole status line, for example "HTTP/1.1 404 Not Found". The body stays
        // readable.
        error_ = statusLine_.empty() ? "HTTP " + std::to_string(status) : statusLine_;
    }
    done_ = true;
    ReleaseHandle();
}

void WebRequest::Fail(std::string error) {
    error_ = std::move(error);
    done_ = true;
}

void WebRequest::ReleaseHandle() {
    if (easy_) curl_easy_cleanup(static_cast<CURL*>(easy_));
    easy_ = nullptr;
    if (mime_) curl_mime_free(static_cast<curl_mime*>(mime_));
    mime_ = nullptr;
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
    headerList_ = nullptr;
}

std::size_t WebRequest::OnBody(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    std::size_t bytes = size * count;
    request->body_.append(data, bytes);
    request->received_ += bytes;
    if (request->client_) request->client_->bytesReceived_ += bytes;
    // Returning any other count would make libcurl fail the transfer with a write error.
    return bytes;
}

std::size_t WebRequest::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    std::size_t bytes = size * count;
    std::string_view line = Trim(std::string_view(data, bytes));
    if (line.starts_with("HTTP/")) {
        // A new response (after a redirect or an interim reply) replaces what the last one said.
        request->statusLine_ = std::string(line);
        request->headers_.clear();
        request->body_.clear();
        request->received_ = 0;
        request->contentLength_ = -1;
        return bytes;
    }
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return bytes;
    std::string name = Lower(Trim(line.substr(0, colon)));
    std::string value(Trim(line.substr(colon + 1)));
    if (name == "content-length") {
        std::int64_t length = -1;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        // The whole value must be a number: "600" is taken, while "600x" stops early and leaves
        // the length at -1, which Progress reads as 0.
        if (ec == std::errc() && end == value.data() + value.size()) request->contentLength_ = length;
    }
    // A header that comes more than once keeps its last value.
    request->headers_[name] = std::move(value);
    return bytes;
}

}  // namespace rf::engine
