#pragma once
// The package and resource lists: the size checks the scripts run before asking the user, and the full
// run that downloads every needed base package and asset bundle through RMSWebLoad, keeps the local
// lists as the record of what is installed, and rebuilds the asset map.
#include <map>
#include <optional>
#include <string>

#include "core/formats/BundleList.h"
#include "engine/Enumerator.h"

namespace rf {

class BundleUpdate {
  public:
    static constexpr const char* BASE_PACKAGE_LIST = "BasePackageList.dat";
    static constexpr const char* PATCH_DATA_LIST = "PatchDataList.dat";
    static constexpr const char* RESOURCE_LIST = "ResourceList.dat";

    static engine::Enumerator CheckPackageSize();
    static engine::Enumerator CheckResourceSize();
    static engine::Enumerator LoadAllAssets();
    static engine::Enumerator DownloadAllPackage();
    static engine::Enumerator DownloadAllAsset();

    // A local list: none when the file is missing, empty or not a list (the last is logged).
    static std::optional<core::BundleContainer> ReadLocalList(const std::string& name);
    // Replaces a local list whole; throws when it cannot be written.
    static void WriteLocalList(const std::string& name, const core::BundleContainer& list);
    // The server's package list URL for the local package list: the base list while nothing (or a list
    // without a version) is installed, else the patch list.
    static std::string PackageListUrl(const std::optional<core::BundleContainer>& local);
    // A server record is needed when the local list lacks its name or has another crc.
    static bool Needed(const core::BundleContainer& local, const core::BundleInfo& record);
    // Asset key to bundle record over the list's bundles in name order; the first bundle of a key keeps it.
    static std::map<std::string, core::BundleInfo> BuildAssetMap(const core::BundleContainer& list);
};

}  // namespace rf
