#pragma once
// The synchronous version check of the boot, and the application redirect it falls back on when the
// download server no longer serves this application version.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rf {

class VersionCheck {
  public:
    // True when this run may go on; on success the resource version of the run is fixed.
    static bool Check();
    static void DownloadApp();
    // ExeVer to DataVer, a later record replacing an earlier one; nullopt when the text is not a JSON
    // array of objects.
    static std::optional<std::map<std::string, std::string>> ParseVersionFile(std::string_view text);
    // The Url of the first record whose Platform is platform ("" when none); nullopt when the text is
    // not a JSON array of objects.
    static std::optional<std::string> ParseDownloadFile(std::string_view text, std::string_view platform);
};

}  // namespace rf
