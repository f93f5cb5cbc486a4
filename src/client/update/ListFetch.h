#pragma once
// The one way every updater fetches a list from the download server: "Load " and the URL in the log, the
// request sent, and a failure logged as the URL, " : " and the error text.
#include <memory>
#include <optional>
#include <string>

#include "engine/WebRequest.h"

namespace rf {

class ListFetch {
  public:
    // Logs "Load " and the URL and sends the request; the caller waits on it.
    static std::shared_ptr<engine::WebRequest> Send(const std::string& url);
    // The body of a finished request, or none after logging its failure. The request gives its body up.
    static std::optional<std::string> Body(engine::WebRequest& request);
};

}  // namespace rf
