#pragma once
// Where a state finds its script sources when the host supplies its own reader: `require`, DoFile and
// the bootstrap ask it first by name, and a name it cannot find is reported with its text. Without
// one, a state reads files from its search paths.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf::script {

class FileReader {
  public:
    virtual ~FileReader() = default;
    // The bytes of the script named (slashes between folders, ".lua" optional), or none. The state's
    // own search paths come last in whatever order the reader keeps.
    virtual std::optional<std::string> ReadFile(std::string_view name,
                                                const std::vector<std::filesystem::path>& searchPaths) = 0;
    // The text that tells a script was found nowhere (each place looked at, one a line).
    virtual std::string FindFileError(std::string_view name,
                                      const std::vector<std::filesystem::path>& searchPaths) = 0;
};

}  // namespace rf::script
