/*
 * Sends list requests and hands out their bodies; the caller must wait on the request between Send
 * and Body, and take the body only once.
 */
#include "client/update/ListFetch.h"

#include "client/bridge/Util.h"

namespace rf {

std::shared_ptr<engine::WebRequest> ListFetch::Send(const std::string& url) {
    Util::Log("Load " + url);
    return engine::WebRequest::Get(url)->Send();
}

std::optional<std::string> ListFetch::Body(engine::WebRequest& request) {
    if (!request.error().empty()) {
        Util::LogError(request.url() + " : " + request.error());
        return std::nullopt;
    }
    return request.TakeBody();
}

}  // namespace rf
