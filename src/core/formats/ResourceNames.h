#pragma once
// Names that come from the download server (list lines, archive members) become file names under the
// persistent data folder. This is the one check every reader and tool applies, and the extension rule
// of archive members.
#include <string>
#include <string_view>

namespace rf::core {

class ResourceNames {
  public:
    static constexpr std::string_view RESOURCES_LIST_FILENAME = "ResourceList";
    static constexpr std::string_view DAT_FORMAT = ".dat";
    static constexpr std::string_view RESOURCES_EXTENSION = ".abpak";

    // A relative path that stays below its folder: not empty, not absolute, no NUL, no backslash, no
    // ".." component.
    static bool IsSafeName(std::string_view name);
    // An archive member: a safe name that is also a single file name (no "/"), since the archive
    // reader creates no folders.
    static bool IsSafeMemberName(std::string_view name);
    // ".dat" for the resource list member, ".abpak" for every other member.
    static std::string_view ExtensionFor(std::string_view memberName);
    // The name quoted for a message, with control and non-text bytes written as \xNN.
    static std::string Printable(std::string_view name);
};

}  // namespace rf::core
