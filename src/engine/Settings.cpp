#include "engine/Settings.h"

#include <cstdlib>

namespace rf::engine {

std::filesystem::path Settings::DefaultDataPath() {
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "runeframe";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "runeframe";
    return {};
}

}  // namespace rf::engine
