#include "client/update/BundleUpdate.h"

#include <filesystem>

#include "client/bridge/Util.h"
#include "client/update/ListFetch.h"
#include "client/update/MvResourceManager.h"
#include "client/update/RMSWebLoad.h"
#include "core/assets/AssetKey.h"
#include "core/formats/ResourceNames.h"
#include "engine/AtomicFile.h"
#include "engine/Paths.h"

namespace rf {

namespace fs = std::filesystem;
using core::BundleContainer;
using core::BundleInfo;
using EState = MvResourceManager::EState;
using M = MvResourceManager;

namespace {

// The server list of a finished request: none after a failed request (logged) or a body that is not a
// list (logged as the URL, " : " and the reason).
std::optional<BundleContainer> ServerList(engine::WebRequest& request) {
    std::optional<std::string> body = ListFetch::Body(request);
    if (!body) return std::nullopt;
    std::string reason;
    std::optional<BundleContainer> list = BundleContainer::Parse(*body, &reason);
    if (!list && !reason.empty()) Util::LogError(request.url() + " : " + reason);
    return list;
}

// A record's name becomes a file name in the data folder: it must be a plain file name.
bool Confined(const BundleInfo& record, const std::string& list) {
    if (core::ResourceNames::IsSafeMemberName(record.name)) return true;
    Util::LogError(list + " : refused the name " + core::ResourceNames::Printable(record.name) +
                   ", which is not a plain file name");
    return false;
}

bool HasBundles(const std::optional<BundleContainer>& list) {
    return list && !list->bundles.empty();
}

// A queue that failed ends every later download of the run at once.
bool QueueFailed(EState state) {
    return state == EState::LoadDataError || state == EState::DepressError || state == EState::SaveDataError;
}

bool IsErrorState(EState state) {
    return state == EState::LoadCheckError || state == EState::LoadDataError ||
           state == EState::DepressError || state == EState::SaveDataError;
}

// The record-and-save callback: the record joins the in-memory list, which replaces the local list at once,
// so an interrupted run keeps what it has installed.
RMSWebLoad::Callback RecordAndSave(const char* localName) {
    return [localName](const BundleInfo& record) {
        auto& list = M::bundleContainer();
        if (!list) list.emplace();
        list->bundles[record.name] = record;
        BundleUpdate::WriteLocalList(localName, *list);
    };
}

// A server record a run fetches: one the local list lacks or holds with another crc, named as a plain
// file name.
bool Wanted(const BundleInfo& record, const char* list) {
    return BundleUpdate::Needed(*M::bundleContainer(), record) && Confined(record, list);
}

// The resource list arrives with the base packages; without it no bundle can be compared, which fails
// the check or the run.
bool ResourceListMissing() {
    if (HasBundles(M::bundleContainer())) return false;
    Util::LogError("Load Resources List Empty !!");
    M::SetState(EState::LoadCheckError);
    return true;
}

// A run's end replaces the local list with the one in memory; a list that cannot be written fails the
// update.
void SaveLocalList(const char* name) {
    try {
        BundleUpdate::WriteLocalList(name, *M::bundleContainer());
    } catch (const std::exception& e) {
        Util::LogError(M::GetResourceLocalPath(name) + " : " + e.what());
        M::SetState(EState::SaveDataError);
    }
}

}  // namespace

std::optional<BundleContainer> BundleUpdate::ReadLocalList(const std::string& name) {
    const std::string path = M::GetResourceLocalPath(name);
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    try {
        std::string reason;
        std::optional<BundleContainer> list = BundleContainer::Parse(engine::ReadFileBytes(path), &reason);
        if (!list && !reason.empty()) Util::LogError(path + " : " + reason);
        return list;
    } catch (const std::exception& e) {
        Util::LogError(path + " : " + e.what());
        return std::nullopt;
    }
}

void BundleUpdate::WriteLocalList(const std::string& name, const BundleContainer& list) {
    engine::WriteFileAtomic(M::GetResourceLocalPath(name), list.Write(true));
}

std::string BundleUpdate::PackageListUrl(const std::optional<BundleContainer>& local) {
    if (!local || local->version.empty()) {
        Util::Log("Download Base Package");
        return M::GetBasePackagePath(BASE_PACKAGE_LIST);
    }
    Util::Log("Download Patch Package");
    return M::GetPatchDataPath(PATCH_DATA_LIST);
}

bool BundleUpdate::Needed(const BundleContainer& local, const BundleInfo& record) {
    auto it = local.bundles.find(record.name);
    return it == local.bundles.end() || it->second.crc != record.crc;
}

std::map<std::string, BundleInfo> BundleUpdate::BuildAssetMap(const BundleContainer& list) {
    std::map<std::string, BundleInfo> assets;
    for (const auto& [name, record] : list.bundles) {
        for (const std::string& path : record.assets) {
            std::string key = core::AssetKey::Of(path);
            if (assets.count(key)) {
                Util::LogError("Asset Duplicate !! " + path + key);
                continue;
            }
            assets.emplace(std::move(key), record);
        }
    }
    return assets;
}

engine::Enumerator BundleUpdate::CheckPackageSize() {
    M::bundleContainer() = ReadLocalList(BASE_PACKAGE_LIST);
    auto request = ListFetch::Send(PackageListUrl(M::bundleContainer()));
    co_yield request;
    std::optional<BundleContainer> server = ServerList(*request);
    request.reset();
    // Without the server's list there is nothing to compare: the check does not finish.
    if (!server) co_return;
    if (!M::bundleContainer()) M::bundleContainer().emplace();
    for (const auto& [name, record] : server->bundles) {
        if (!Wanted(record, BASE_PACKAGE_LIST)) continue;
        M::currentDownloadSize += static_cast<std::int32_t>(record.size);
        co_yield nullptr;
    }
    M::checkPackageDone = true;
}

engine::Enumerator BundleUpdate::CheckResourceSize() {
    M::bundleContainer() = ReadLocalList(RESOURCE_LIST);
    auto request = ListFetch::Send(M::GetResourcePath(RESOURCE_LIST));
    co_yield request;
    std::optional<BundleContainer> server = ServerList(*request);
    request.reset();
    if (ResourceListMissing()) co_return;
    if (!server) co_return;
    for (const auto& [name, record] : server->bundles) {
        if (!Wanted(record, RESOURCE_LIST)) continue;
        M::currentDownloadSize += static_cast<std::int32_t>(record.size);
        co_yield nullptr;
    }
    M::checkPackageDone = true;
}

engine::Enumerator BundleUpdate::DownloadAllPackage() {
    Util::Log("Download All Package");
    if (QueueFailed(M::state)) co_return;
    M::bundleContainer() = ReadLocalList(BASE_PACKAGE_LIST);
    auto request = ListFetch::Send(PackageListUrl(M::bundleContainer()));
    co_yield request;
    std::optional<BundleContainer> server = ServerList(*request);
    request.reset();
    if (!HasBundles(server)) {
        Util::LogError("Load Package List Fail !!");
        M::SetState(EState::LoadCheckError);
        co_return;
    }
    if (!M::bundleContainer()) M::bundleContainer().emplace();
    RMSWebLoad& queue = RMSWebLoad::Instance();
    const std::string folder = engine::Paths::persistentDataPath();
    for (const auto& [name, record] : server->bundles) {
        if (!Wanted(record, BASE_PACKAGE_LIST)) continue;
        queue.Download(record, M::GetBasePackagePath(name + ".zfp"), folder + "/" + name + ".zfp", true,
                       RecordAndSave(BASE_PACKAGE_LIST));
        co_yield nullptr;
    }
    while (!queue.done()) co_yield nullptr;
    SaveLocalList(BASE_PACKAGE_LIST);
    co_yield nullptr;
    Util::ClearMemory();
}

engine::Enumerator BundleUpdate::DownloadAllAsset() {
    Util::Log("DownloadAllAsset");
    if (QueueFailed(M::state)) co_return;
    M::bundleContainer() = ReadLocalList(RESOURCE_LIST);
    auto request = ListFetch::Send(M::GetResourcePath(RESOURCE_LIST));
    co_yield request;
    std::optional<BundleContainer> server = ServerList(*request);
    request.reset();
    if (ResourceListMissing()) co_return;
    if (!server) {
        M::Run().listFailed = true;
        co_return;
    }
    RMSWebLoad& queue = RMSWebLoad::Instance();
    const std::string folder = engine::Paths::persistentDataPath();
    for (const auto& [name, record] : server->bundles) {
        if (!Wanted(record, RESOURCE_LIST)) continue;
        queue.Download(record, M::GetResourcePath(name + ".abpak"), folder + "/" + name + ".zfp", false,
                       RecordAndSave(RESOURCE_LIST));
        co_yield nullptr;
    }
    while (!queue.done()) co_yield nullptr;
    M::bundleContainer()->version = server->version;
    SaveLocalList(RESOURCE_LIST);
    co_yield nullptr;
    Util::ClearMemory();
}

engine::Enumerator BundleUpdate::LoadAllAssets() {
    if (M::loading) {
        // A run is under way: this call waits for it and downloads nothing itself.
        for (;;) {
            if (M::loaded) co_return;
            if (M::state != EState::Normal) {
                M::loading = false;
                M::loaded = false;
                co_return;
            }
            co_yield nullptr;
        }
    }
    Util::Log("DoLoadAllAssets");
    M::loading = true;
    M::Run().listFailed = false;
    M::bundleContainer().reset();
    co_yield DownloadAllPackage();
    co_yield DownloadAllAsset();
    M::assets() =
        M::bundleContainer() ? BuildAssetMap(*M::bundleContainer()) : std::map<std::string, BundleInfo>{};
    const EState state = M::state;
    if (IsErrorState(state)) {
        M::loaded = false;
        M::SetState(state);
    } else {
        // A list the server did not give leaves nothing known to be installed: not a success.
        M::loaded = !M::Run().listFailed;
    }
}

}  // namespace rf
