/*
 * Keeps two folder paths as cleaned text in one PathState among the running engine's services,
 * which the getters hand out by reference. Install must run before the getters or Configure: it
 * fills a local state and then lists it, while Configure rewrites the listed one in place. Both go
 * through Set.
 */
#include "engine/Paths.h"

#include <system_error>

#include "engine/Engine.h"
#include "engine/Services.h"

namespace rf::engine {
namespace {

struct PathState {
    std::string persistent;
    std::string app;
};

PathState& State() {
    return Engine::RunServices().Get<PathState>();
}

// "/srv/x/../data/" normalises to "/srv/data/" and ends as "/srv/data"; the size test keeps a lone
// "/" whole.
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

namespace {
void Set(PathState& state, const std::filesystem::path& persistent, const std::filesystem::path& app) {
    std::string persistentText = Clean(persistent);
    if (!persistentText.empty()) {
        std::error_code error;
        std::filesystem::create_directories(persistentText, error);
        if (error) throw std::system_error(error, "cannot create the data folder " + persistentText);
    }
    // Stored after the folder step, so a failed creation leaves both earlier paths as they were.
    state.persistent = std::move(persistentText);
    state.app = Clean(app);
}
}  // namespace

void Paths::Configure(const std::filesystem::path& persistent, const std::filesystem::path& app) {
    Set(State(), persistent, app);
}

void Paths::Install(Services& services, const std::filesystem::path& persistent,
                    const std::filesystem::path& app) {
    // Folders first: a data folder that cannot be made leaves nothing listed.
    PathState state;
    Set(state, persistent, app);
    services.Add<PathState>(std::move(state));
}

}  // namespace rf::engine
