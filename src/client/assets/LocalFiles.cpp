/*
 * Turns the scripts' names into paths through PathOf and touches no file when that gives none.
 * ReadText builds on ReadByte, and the three writers share Write. A std::system_error from reading
 * or writing ends as a log line, so a script sees a failed read as none or "" and gets no sign of
 * a failed write.
 */
#include "client/assets/LocalFiles.h"

#include <filesystem>
#include <system_error>

#include "client/update/MvResourceManager.h"
#include "core/formats/ResourceNames.h"
#include "core/text/Encoding.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"

namespace rf {
namespace {

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

void Write(const std::string& path, const std::string& bytes, const char* operation) {
    try {
        engine::WriteFileAtomic(path, std::string_view(bytes));
    } catch (const std::system_error& e) {
        engine::Log::Error(std::string(operation) + " " + path + " Fail !! " + e.what());
    }
}

}  // namespace

// The check runs on the trimmed name, the same string the path is built from, so " a.txt " and
// "a.txt" mean one file. The log line shows the name as it was given.
std::optional<std::string> LocalFiles::PathOf(const std::string& name, const char* operation) {
    std::string trimmed(core::TrimWhiteSpace(name));
    if (!core::ResourceNames::IsSafeName(trimmed)) {
        engine::Log::Error(std::string(operation) + " refused the name " +
                           core::ResourceNames::Printable(name));
        return std::nullopt;
    }
    return MvResourceManager::GetTrimmedLocalPath(trimmed);
}

std::string LocalFiles::ReadText(const std::string& name) {
    auto bytes = ReadByte(name);
    if (!bytes) return "";
    // Only a mark at the very start counts, and one is removed: "hi" is stored by WriteText as 5
    // bytes and comes back as 2.
    if (bytes->rfind(UTF8_BOM, 0) == 0) bytes->erase(0, UTF8_BOM.size());
    return *bytes;
}

void LocalFiles::WriteText(const std::string& name, const std::string& text) {
    if (text.empty()) return;
    auto path = PathOf(name, "WriteText");
    if (path) Write(*path, std::string(UTF8_BOM) + text, "WriteText");
}

std::optional<std::string> LocalFiles::ReadByte(const std::string& name) {
    auto path = PathOf(name, "ReadByte");
    std::error_code ec;
    // An existing but empty file passes and gives an empty string, which differs from none. With
    // the error code, a failing check counts as no file instead of throwing.
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
    try {
        return engine::ReadFileBytes(*path);
    } catch (const std::system_error& e) {
        engine::Log::Error("ReadByte " + *path + " Fail !! " + e.what());
        return std::nullopt;
    }
}

void LocalFiles::WriteByte(const std::string& name, const std::string& bytes) {
    if (auto path = PathOf(name, "WriteByte")) Write(*path, bytes, "WriteByte");
}

void LocalFiles::WriteByteAtPackedLocal(const std::string& name, const std::string& bytes) {
    // The packed files live in the same folder.
    if (!PathOf(name, "WriteByteAtPackedLocal")) return;
    Write(std::string(core::TrimWhiteSpace(MvResourceManager::GetResourcePackedLocalPath(name))), bytes,
          "WriteByteAtPackedLocal");
}

void LocalFiles::RemoveFile(const std::string& name) {
    auto path = PathOf(name, "RemoveFile");
    std::error_code ec;
    // The error code keeps a missing file or a failed removal silent.
    if (path) std::filesystem::remove(*path, ec);
}

}  // namespace rf
