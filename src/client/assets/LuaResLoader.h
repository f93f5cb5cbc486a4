#pragma once
// The script file reader the Lua state uses: a script is read from the downloaded-script folder, then
// the persistent "Lua" folder the update installs into (so a built-in script never shadows its
// update), then the built-in resources, then the state's own search paths. A script found nowhere is
// reported with FindFileError's list of the places looked at.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/FileReader.h"

namespace rf {

class LuaResLoader : public script::FileReader {
  public:
    // luaResDir: the downloaded-script folder ("{persistent}/Android/Lua"); the persistent and
    // built-in folders are the run's.
    explicit LuaResLoader(std::string luaResDir);
    LuaResLoader(std::string luaResDir, std::filesystem::path persistentLuaDir,
                 std::filesystem::path builtInDir);

    std::optional<std::string> ReadFile(std::string_view name,
                                        const std::vector<std::filesystem::path>& searchPaths) override;
    std::string FindFileError(std::string_view name,
                              const std::vector<std::filesystem::path>& searchPaths) override;

    const std::string& luaResDir() const { return luaResDir_; }

  private:
    std::string luaResDir_;
    std::filesystem::path persistentLuaDir_;
    std::filesystem::path builtInDir_;  // the built-in resources; scripts under its "Lua/"
};

}  // namespace rf
