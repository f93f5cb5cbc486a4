#include "client/assets/MvHttp.h"

#include <stdexcept>

#include "engine/WebRequest.h"

namespace rf {
namespace {

std::string Finish(const std::shared_ptr<engine::WebRequest>& request, const char* method) {
    if (!request->SendSync())
        throw std::runtime_error(std::string("MvHttp.") + method + " " + request->url() + " : " +
                                 request->error());
    return request->TakeBody();
}

}  // namespace

std::string MvHttp::Post(const std::string& url, const std::string& postData) {
    // The text goes as it is (UTF-8), so names and messages in any script survive; the length is the
    // body's byte count.
    return Finish(engine::WebRequest::PostRaw(url, postData, JSON_CONTENT_TYPE), "Post");
}

std::string MvHttp::Get(const std::string& url) {
    return Finish(engine::WebRequest::Get(url), "Get");
}

}  // namespace rf
