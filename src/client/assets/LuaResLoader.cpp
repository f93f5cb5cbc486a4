/*
 * Finds a script by trying fixed folders in order and returning the first file that exists, so the
 * order of the checks in ReadFile decides which copy of a script runs. FindFileError builds the
 * text for a name that was not found and reads nothing itself.
 */
#include "client/assets/LuaResLoader.h"

#include "engine/AtomicFile.h"
#include "engine/Paths.h"
#include "script/StateCore.h"

namespace rf {
namespace {

constexpr std::string_view LUA_EXTENSION = ".lua";

// The match is case-sensitive and looks only at the end: "ui.main" becomes "ui.main.lua", while
// "main.lua" stays as it is.
std::string WithExtension(std::string_view name) {
    std::string file(name);
    if (!file.ends_with(LUA_EXTENSION)) file += LUA_EXTENSION;
    return file;
}

// None means "try the next place"; an empty script file is still a hit and ends the search.
std::optional<std::string> ReadIfThere(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    return engine::ReadFileBytes(file);
}

}  // namespace

LuaResLoader::LuaResLoader(std::string luaResDir)
    : LuaResLoader(std::move(luaResDir), engine::Paths::persistentDataPath() + "/Lua",
                   engine::Paths::resourcesPath()) {}

LuaResLoader::LuaResLoader(std::string luaResDir, std::filesystem::path persistentLuaDir,
                           std::filesystem::path builtInDir)
    : luaResDir_(std::move(luaResDir)),
      persistentLuaDir_(std::move(persistentLuaDir)),
      builtInDir_(std::move(builtInDir)) {}

std::optional<std::string> LuaResLoader::ReadFile(std::string_view name,
                                                  const std::vector<std::filesystem::path>& searchPaths) {
    if (name.empty()) return std::nullopt;
    const std::string file = WithExtension(name);
    const bool absolute = std::filesystem::path(file).is_absolute();
    if (auto code = ReadIfThere(absolute ? std::filesystem::path(file)
                                         : std::filesystem::path(luaResDir_ + "/" + file)))
        return code;
    // An absolute name is tried at its own path only. Joining it to the folders below would
    // discard the folder and test the same path again.
    if (absolute) return std::nullopt;
    // An empty folder is skipped, since joining it with the name would give a path relative to the
    // working directory.
    if (!persistentLuaDir_.empty())
        if (auto code = ReadIfThere(persistentLuaDir_ / file)) return code;
    if (auto code = ReadIfThere(builtInDir_ / "Lua" / file)) return code;
    // The search paths get the name as the caller gave it, without the extension added above.
    std::filesystem::path found = script::StateCore::FindIn(searchPaths, name);
    if (!found.empty()) return engine::ReadFileBytes(found);
    return std::nullopt;
}

std::string LuaResLoader::FindFileError(std::string_view name,
                                        const std::vector<std::filesystem::path>& searchPaths) {
    if (std::filesystem::path(name).is_absolute()) return std::string(name);
    std::string bare(name);
    if (bare.ends_with(LUA_EXTENSION)) bare.resize(bare.size() - LUA_EXTENSION.size());
    std::string text;
    // Each folder is written with a "?" that the loop below replaces by the bare name: folder "/s"
    // and name "ui/main.lua" give "/s/ui/main.lua".
    for (const auto& folder : searchPaths) text += "\n\tno file '" + (folder / "?.lua").string() + "'";
    text += "\n\tno file './Resources/" + bare + ".lua'";
    text += "\n\tno file '" + luaResDir_ + "/" + bare + ".lua'";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '?')
            out += bare;
        else
            out += c;
    }
    return out;
}

}  // namespace rf
