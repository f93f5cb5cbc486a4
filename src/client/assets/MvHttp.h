#pragma once
// A small synchronous HTTP service for the scripts: a JSON POST and a GET, each returning the response
// body as text. A request that fails (no connection, an untrusted peer, an error status) raises to the
// caller with the transfer's error text.
#include <string>

namespace rf {

class MvHttp {
  public:
    static constexpr const char* JSON_CONTENT_TYPE = "application/json";

    static std::string Post(const std::string& url, const std::string& postData);
    static std::string Get(const std::string& url);
};

}  // namespace rf
