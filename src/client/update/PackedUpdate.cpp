/*
 * Brings the local scripts, data files and images into line with lists fetched from the server.
 * Each coroutine fetches a list, splits and parses its lines, drops unusable or unconfined names,
 * and compares the rest with the local files. Scripts and data files are downloaded one at a time
 * and checked by MD5 before being written, while images are handed to the RMSPackedLoad queue.
 * Counters, size totals and completion flags are MvResourceManager's static fields, which its
 * entry points prepare before starting a coroutine. A list that cannot be fetched opens an error
 * dialog and ends the coroutine with its flag still false.
 */
#include "client/update/PackedUpdate.h"

#include <chrono>
#include <filesystem>
#include <unordered_map>

#include "client/bridge/Util.h"
#include "client/update/CacheStamp.h"
#include "client/update/ListFetch.h"
#include "client/update/MvResourceManager.h"
#include "client/update/RMSPackedLoad.h"
#include "core/formats/Md5Text.h"
#include "core/formats/PackList.h"
#include "core/formats/ResourceNames.h"
#include "core/text/Encoding.h"
#include "engine/AtomicFile.h"
#include "engine/WebRequest.h"

namespace rf {

namespace fs = std::filesystem;
using core::EPackListKind;
using core::PackLine;
using core::PackList;
using M = MvResourceManager;

namespace {

// Monotonic, so a change of the system clock cannot distort a duration. Only the difference
// between two readings means anything.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string Seconds(double since) {
    return CacheStamp::Format(Now() - since);
}

// The MD5 text of a local file, "" when it cannot be read.
std::string FileMd5(const std::string& path) {
    // The exception stops here; the empty text equals no real digest, so the callers treat an
    // unreadable file as outdated.
    try {
        return core::Md5Text::OfFile(path);
    } catch (const std::exception&) {
        return {};
    }
}

std::string Md5(const std::string& bytes) {
    return core::Md5Text::Of(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A directory of that name, or a failed lookup, counts as absent.
bool Exists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

void Remove(const std::string& path) {
    std::error_code error;
    fs::remove(path, error);
}

// A list line's name must stay inside the persistent data folder.
bool Confined(const std::string& name, const std::string& list) {
    // Tests the trimmed name because GetTrimmedLocalPath also trims. The check has to come before
    // any path is built, since PathCombine lets an absolute name replace the folder.
    if (core::ResourceNames::IsSafeName(core::TrimWhiteSpace(name))) return true;
    Util::LogError(list + " : refused the name " + core::ResourceNames::Printable(name) +
                   ", which leaves the data folder");
    return false;
}

// Lines that cannot be used are logged and skipped.
bool Usable(const PackLine& line, const std::string& list, std::size_t number) {
    if (line.status == PackLine::EStatus::Ok) return true;
    Util::LogError(list + " : line " + std::to_string(number) +
                   " skipped: " + PackList::StatusText(line.status));
    return false;
}

// Writes a downloaded file whole under its real name; false (and logged) when it cannot.
bool Install(const std::string& url, const std::string& path, const std::string& bytes,
             const std::string& md5) {
    // The digest is compared before the disk is touched, so a damaged download leaves no file
    // behind.
    std::string got = Md5(bytes);
    if (got != md5) {
        Util::LogError(url + " : MD5 mismatch, the list says " + md5 + " but the download is " + got);
        return false;
    }
    try {
        // Data files rely on this call for their folder, as DataPacked does not use MakeFolder. A
        // failure throws and is logged below.
        fs::create_directories(fs::path(path).parent_path());
        engine::WriteFileAtomic(path, bytes);
    } catch (const std::exception& e) {
        Util::LogError(url + " : " + e.what());
        return false;
    }
    return true;
}

void MakeFolder(const std::string& path) {
    // An error is ignored here; a folder that is still missing shows up when the file is written.
    std::error_code error;
    fs::create_directories(fs::path(path).parent_path(), error);
}

}  // namespace

engine::Enumerator PackedUpdate::LuaScripts() {
    const double start = Now();
    auto list = ListFetch::Send(M::GetLuaPath("LuaScripts.dat"));
    co_yield list;
    // The text is kept in the coroutine's own frame, so it stays valid across the later yields and
    // the request can be released at once.
    const std::optional<std::string> fetched = ListFetch::Body(*list);
    list.reset();
    if (!fetched) {
        M::ShowErrorMsg(M::ERRORTEXT_CONTENT_PACK);
        co_return;
    }
    const std::string& body = *fetched;
    const auto lines = PackList::SplitLines(body);
    // The total covers every line of the list, blank ones too, which is why blank and unusable
    // lines are counted as done below. With 4 lines, one of them blank, the ratio can still reach
    // 4/4.
    M::luaScriptsDownloadCount = static_cast<float>(lines.size());
    M::RefreshLuaProgress();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        PackLine line = PackList::ParseLine(lines[i], EPackListKind::Script);
        if (line.status == PackLine::EStatus::Empty || !Usable(line, "LuaScripts.dat", i + 1)) {
            M::luaScriptsCount += 1;
            M::RefreshLuaProgress();
            continue;
        }
        if (!Confined(line.name, "LuaScripts.dat")) continue;
        const std::string local = M::GetTrimmedLocalPath(line.name);
        MakeFolder(local);
        if (Exists(local)) {
            // A matching digest means the script is current and counts as done without a request.
            if (FileMd5(local) == line.md5) {
                M::luaScriptsCount += 1;
                M::RefreshLuaProgress();
                continue;
            }
            Remove(local);
        }
        const std::string url = M::GetLuaPath(line.name);
        Util::Log("Update Lua : " + url);
        auto request = engine::WebRequest::Get(url);
        co_yield request->Send();
        // An empty error text means success. A failed script is logged and passed over without
        // being counted, so the remaining ones still get their turn.
        if (!request->error().empty()) {
            Util::LogError(url + " : " + request->error());
            continue;
        }
        if (!Install(url, local, request->body(), line.md5)) continue;
        M::luaScriptsCount += 1;
        M::RefreshLuaProgress();
    }
    co_yield engine::WaitForEndOfFrame{};
    Util::ClearMemory();
    // Raised after the whole list has been worked through, including scripts that failed to
    // download; the counters, not this flag, tell how many are in place.
    M::luaInitialized = true;
    Util::Log("Update All Lua Done !! Time = " + Seconds(start));
}

// The names are taken by value because the coroutine goes on running after its caller has
// returned.
engine::Enumerator PackedUpdate::DataPacked(bool checkSize, std::vector<std::string> txtName) {
    const double start = Now();
    // Every list is fetched before any file is handled. The total is therefore complete before
    // counting begins, and a missing list stops the run with no local file changed.
    std::vector<std::pair<std::string, std::string>> lists;  // list name, body
    for (const std::string& name : txtName) {
        auto request = ListFetch::Send(M::GetResourcePackedPath(name));
        co_yield request;
        std::optional<std::string> fetched = ListFetch::Body(*request);
        if (!fetched) {
            M::ShowErrorMsg(M::ERRORTEXT_CONTENT_PACK);
            co_return;
        }
        lists.emplace_back(name, std::move(*fetched));
        M::dataPackedDownloadCount += static_cast<float>(PackList::SplitLines(lists.back().second).size());
    }
    for (const auto& [listName, body] : lists) {
        const auto lines = PackList::SplitLines(body);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            PackLine line = PackList::ParseLine(lines[i], EPackListKind::Data);
            if (!Usable(line, listName, i + 1)) {
                M::dataPackedCount += 1;
                continue;
            }
            if (!Confined(line.name, listName)) continue;
            const std::string local = M::GetTrimmedLocalPath(line.name);
            if (Exists(local)) {
                if (FileMd5(local) == line.md5) {
                    M::dataPackedCount += 1;
                    continue;
                }
                // Happens during a size check too, so the later update finds the outdated file
                // missing and downloads it.
                Remove(local);
            }
            if (checkSize) {
                // Data files are not packed, so the same size goes into both the download and the
                // unpacked total.
                M::currentDownloadSize += line.size;
                M::currentDepressSize += line.size;
                continue;
            }
            const std::string url = M::GetResourcePackedPath(line.name);
            Util::Log("Update Data : " + url);
            auto request = engine::WebRequest::Get(url);
            co_yield request->Send();
            if (!request->error().empty()) {
                Util::LogError(url + " : " + request->error());
                continue;
            }
            if (!Install(url, local, request->body(), line.md5)) continue;
            M::dataPackedCount += 1;
        }
    }
    co_yield engine::WaitForEndOfFrame{};
    Util::ClearMemory();
    M::dataDownloadDone = true;
    Util::Log("Update All Data Done !! Time = " + Seconds(start));
}

// Deletes .jmxa files whose part between the first and second underscore is a number from 1 to
// 100. "a_12_b.jmxa" and "a_007.jmxa" go; "a_101.jmxa", "a_0.jmxa" and "a_x.jmxa" stay. Without a
// second underscore, the part runs to the end of the stem.
void PackedUpdate::RemoveNumberedJma(const std::string& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    // Paths are collected first, because it is unspecified whether a directory iterator notices
    // files removed during the walk.
    std::vector<fs::path> doomed;
    for (auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".jmxa") continue;
        std::string stem = entry.path().stem().string();
        std::size_t cut = stem.find('_');
        if (cut == std::string::npos) continue;
        std::string part = stem.substr(cut + 1);
        part = part.substr(0, part.find('_'));
        // Limiting the part to one to three digits also ensures that std::stoi below cannot throw.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos)
            continue;
        int number = std::stoi(part);
        if (number >= 1 && number <= 100) doomed.push_back(entry.path());
    }
    for (auto& path : doomed) fs::remove(path, error);
}

engine::Enumerator PackedUpdate::ImagePack(bool checkSize, std::vector<std::string> txtName) {
    RMSPackedLoad& queue = RMSPackedLoad::Instance();
    for (const std::string& listName : txtName) {
        // Runs before the comparison, so a listed file deleted here counts as missing and is
        // queued again.
        if (listName == "Jma.dat") RemoveNumberedJma(M::GetTrimmedLocalPath("Jma"));
        auto request = ListFetch::Send(M::GetResourcePackedPath(listName));
        co_yield request;
        const std::optional<std::string> fetched = ListFetch::Body(*request);
        request.reset();
        if (!fetched) {
            M::ShowErrorMsg(M::ERRORTEXT_CONTENT_PACK);
            co_return;
        }
        const std::string& body = *fetched;

        const std::string recordPath = M::GetTrimmedLocalPath(listName);
        // The record, stored under the list's own name, holds the MD5 noted for each image. If it
        // is absent or cannot be parsed it stays empty, and no image is then accepted as current.
        core::PackRecord record;
        if (Exists(recordPath)) {
            try {
                record = core::PackRecord::Parse(engine::ReadFileBytes(recordPath));
                if (record.HadDuplicates()) engine::WriteFileAtomic(recordPath, record.Format());
            } catch (const std::exception& e) {
                Util::LogError(recordPath + " : " + e.what());
            }
        }
        const auto lines = PackList::SplitLines(body);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            PackLine line = PackList::ParseLine(lines[i], EPackListKind::Image);
            if (!Usable(line, listName, i + 1) || !Confined(line.name, listName)) continue;
            const std::string local = M::GetTrimmedLocalPath(line.name);
            MakeFolder(local);
            const std::string* recorded = record.Find(line.name);
            if (recorded && Exists(local)) {
                std::error_code error;
                auto length = fs::file_size(local, error);
                // The image itself is not hashed: the recorded MD5 must equal the list's, and the
                // file must have the listed size, which catches a truncated one.
                if (*recorded == line.md5 && !error && length == static_cast<std::uintmax_t>(line.size))
                    continue;
                Remove(local);
            }
            // The packed file sits beside its target: "a.png" is downloaded as "a.png.lz4".
            PackedResourceInfo info{listName, line.name, local, local + ".lz4", line.packedSize};
            if (Exists(info.loadSavePath)) {
                std::error_code error;
                auto length = fs::file_size(info.loadSavePath, error);
                // A packed file of the full listed size is unpacked without another download, even
                // in a size check, so it adds nothing to the totals. Any other size is taken as
                // incomplete and removed.
                if (!error && length == static_cast<std::uintmax_t>(line.packedSize)) {
                    queue.Drepress(std::move(info));
                    // Needed because info has just been moved from and must not be used again.
                    continue;
                }
                Remove(info.loadSavePath);
            }
            if (checkSize) {
                // Images travel packed, so the download total takes the packed size and the other
                // total the unpacked one.
                M::currentDownloadSize += line.packedSize;
                M::currentDepressSize += line.size;
                continue;
            }
            queue.Download(std::move(info), M::GetResourcePackedPath(line.name + ".lz4"));
            // Gives up the frame after each queued download, so a long list does not stall the
            // game.
            co_yield nullptr;
        }
    }
    // Says that the lists have been worked through, not that the images are in place: the queue
    // may still be busy, and the coroutine stays alive until it reports done.
    M::checkImageDone = true;
    while (!queue.packedDownloadDone()) co_yield nullptr;
}

}  // namespace rf
