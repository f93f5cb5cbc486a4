// Where archives extract when the caller names no folder: the run's choice, kept in the client's
// context, else the persistent data folder. Kept apart from the codec so the archive readers build
// without an engine (the fuzz harness supplies its own folder).
#include <cstdlib>

#include "client/context/ClientContext.h"
#include "client/formats/CompressBase.h"
#include "engine/Engine.h"
#include "engine/Paths.h"

namespace rf {
namespace {

// The run's choice of folder, kept in the client's context.
struct SavePathSlot {
    std::string path;
};

std::string& DefaultSavePathSetting() {
    return ClientContext::Current().Get<SavePathSlot>().path;
}

}  // namespace

void CompressBase::SetDefaultSavePath(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    DefaultSavePathSetting() = std::move(folder);
}

std::string CompressBase::DefaultSavePath() {
    if (engine::Engine::Current()) {
        if (!DefaultSavePathSetting().empty()) return DefaultSavePathSetting();
        if (!engine::Paths::persistentDataPath().empty()) return engine::Paths::persistentDataPath();
    }
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/runeframe";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/runeframe";
}

}  // namespace rf
