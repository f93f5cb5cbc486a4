#include "client/update/MvResourceManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "client/bridge/Util.h"
#include "client/update/CacheStamp.h"
#include "core/text/Encoding.h"
#include "engine/Paths.h"

namespace rf {

MvResourceManager* MvResourceManager::instance = nullptr;
MvResourceManager::EState MvResourceManager::state = MvResourceManager::EState::Normal;
bool MvResourceManager::initialized = false;
bool MvResourceManager::luaInitialized = false;
std::string MvResourceManager::resourceVersion;
std::string MvResourceManager::downloadHost;
bool MvResourceManager::skipUpdate = false;

std::string PathCombine(const std::string& folder, const std::string& name) {
    if (name.empty()) return folder;
    if (name.front() == '/' || folder.empty()) return name;
    char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    return folder + "/" + name;
}

namespace {
std::string Stamped(std::string url) {
    return url + "?" + CacheStamp::Now();
}
}  // namespace

std::string MvResourceManager::HTTP_PATH() {
    return "https://" + downloadHost + "/kvr/";
}
std::string MvResourceManager::ASSETBUNDLES_PATH() {
    return engine::Paths::persistentDataPath();
}

std::string MvResourceManager::GetServerUrl() {
    return HTTP_PATH() + resourcePath();
}

std::string MvResourceManager::GetResourcePath(const std::string& name) {
    return Stamped(GetServerUrl() + PLATFORM_TEXT + "/Resources/" + name);
}
std::string MvResourceManager::GetBasePackagePath(const std::string& name) {
    return Stamped(GetServerUrl() + PLATFORM_TEXT + "/BasePackage/" + name);
}
std::string MvResourceManager::GetPatchDataPath(const std::string& name) {
    return Stamped(GetServerUrl() + PLATFORM_TEXT + "/PatchData/" + name);
}
std::string MvResourceManager::GetResourcePackedPath(const std::string& name) {
    return Stamped(GetServerUrl() + "ResourcesPacked/" + name);
}
std::string MvResourceManager::GetLuaPath(const std::string& name) {
    return Stamped(GetServerUrl() + "LuaScripts/" + name);
}
std::string MvResourceManager::GetCommonPath(const std::string& name, bool withPlatformText) {
    return Stamped(GetServerUrl() + (withPlatformText ? std::string(PLATFORM_TEXT) + "/" : std::string()) +
                   name);
}
std::string MvResourceManager::GetVersionFileUrl(const std::string& fileName) {
    return Stamped(HTTP_PATH() + fileName);
}

std::string MvResourceManager::GetResourceLocalPath(const std::string& name) {
    return PathCombine(engine::Paths::persistentDataPath(), name);
}
std::string MvResourceManager::GetResourcePackedLocalPath(const std::string& name) {
    return GetResourceLocalPath(name);
}
std::string MvResourceManager::GetResourceLocalUrl(const std::string& name) {
    return "file://" + GetResourceLocalPath(name);
}
std::string MvResourceManager::GetStreamingAssetsPath(const std::string& name) {
    return PathCombine(engine::Paths::streamingAssetsPath(), name);
}
std::string MvResourceManager::GetAssetUrl(const std::string& bundleName) {
    const std::string file = bundleName + ".abpak";
    std::error_code ec;
    if (std::filesystem::exists(GetResourceLocalPath(file), ec)) return GetResourceLocalUrl(file);
    return GetResourcePath(file);
}
std::string MvResourceManager::GetTrimmedLocalPath(const std::string& name) {
    return std::string(core::TrimWhiteSpace(GetResourceLocalPath(name)));
}

void MvResourceManager::Initialize() {
    if (skipUpdate) {
        initialized = true;
        return;
    }
    // The version check against the download server is not part of this build yet: without it the
    // boot waits here, exactly as it does when the check fails.
    Util::LogError("MvResourceManager: no version check in this build; run with --skip-update");
    initialized = false;
}

void MvResourceManager::UpdateLuaScripts() {
    if (skipUpdate) {
        luaInitialized = true;
        return;
    }
    Util::LogError("MvResourceManager: no script update in this build; run with --skip-update");
}

void MvResourceManager::ResetState() {
    state = EState::Normal;
    initialized = false;
    luaInitialized = false;
    resourceVersion.clear();
}

void MvResourceManager::Awake() {
    instance = this;
}

void MvResourceManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace rf
