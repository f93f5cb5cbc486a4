#include "engine/Paths.h"

#include <system_error>

namespace rf::engine {
namespace {

struct PathState {
    std::string persistent;
    std::string app;
};

PathState& State() {
    static PathState state;
    return state;
}

std::string Clean(const std::filesystem::path& path) {
    if (path.empty()) return {};
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

const std::string& Paths::persistentDataPath() {
    return State().persistent;
}
const std::string& Paths::dataPath() {
    return State().app;
}

void Paths::Configure(const std::filesystem::path& persistent, const std::filesystem::path& app) {
    std::string persistentText = Clean(persistent);
    if (!persistentText.empty()) {
        std::error_code error;
        std::filesystem::create_directories(persistentText, error);
        if (error) throw std::system_error(error, "cannot create the data folder " + persistentText);
    }
    State().persistent = std::move(persistentText);
    State().app = Clean(app);
}

void Paths::Reset() {
    State() = PathState{};
}

}  // namespace rf::engine
