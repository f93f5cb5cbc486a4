#include "client/update/MvResourceManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include <cmath>

#include "client/bridge/Routines.h"
#include "client/bridge/Util.h"
#include "client/context/ClientContext.h"
#include "client/update/CacheStamp.h"
#include "client/update/PackedUpdate.h"
#include "client/update/RMSPackedLoad.h"
#include "client/update/VersionCheck.h"
#include "core/text/Encoding.h"
#include "engine/Application.h"
#include "engine/Paths.h"
#include "engine/Time.h"

namespace rf {

MvResourceManager::RunState& MvResourceManager::Run() {
    return ClientContext::Current().Get<RunState>();
}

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
    return "https://" + downloadHost() + "/kvr/";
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
    state = EState::Normal;
    resourceVersion().clear();
    currentDownloadSize = 0;
    currentDepressSize = 0;
    initialized = CheckVersion();
}

bool MvResourceManager::CheckVersion() {
    return VersionCheck::Check();
}

void MvResourceManager::DownloadApp() {
    VersionCheck::DownloadApp();
}

void MvResourceManager::UpdateLuaScripts() {
    if (skipUpdate) {
        luaInitialized = true;
        return;
    }
    luaInitialized = false;
    luaScriptsCount = 0;
    luaScriptsDownloadCount = 0;
    loadingText = LUA_UPDATE;
    nextUpdateTime = engine::Time::realtimeSinceStartup() + 1;
    Routines::Start(PackedUpdate::LuaScripts());
}

void MvResourceManager::UpdateDataPacked(bool checkSize, const std::vector<std::string>& txtName) {
    dataPackedCount = 0;
    dataPackedDownloadCount = 0;
    dataDownloadDone = false;
    Routines::Start(PackedUpdate::DataPacked(checkSize, txtName));
}

void MvResourceManager::UpdateImagePack(bool checkSize, const std::vector<std::string>& txtName) {
    checkImageDone = false;
    Routines::Start(PackedUpdate::ImagePack(checkSize, txtName));
}

void MvResourceManager::SetState(EState value) {
    state = value;
    switch (value) {
        case EState::LoadCheckError:
            ShowErrorMsg(ERRORTEXT_CHECK_DATA);
            break;
        case EState::LoadDataError:
            ShowErrorMsg(ERRORTEXT_DATA);
            break;
        case EState::DepressError:
            ShowErrorMsg(ERRORTEXT_DEPRESS_DATA);
            break;
        case EState::SaveDataError:
            ShowErrorMsg(ERRORTEXT_SAVE_DATA);
            break;
        default:
            break;
    }
    Util::Log(std::string("Resource State : ") + StateName(value));
}

MvResourceManager::EState MvResourceManager::GetErrorState(const std::string& errorText) {
    if (errorText.find("Disk full") != std::string::npos ||
        errorText.find("Sharing violation") != std::string::npos)
        return EState::SaveDataError;
    return EState::LoadDataError;
}

void MvResourceManager::ShowErrorMsg(const std::string& text) {
    dialogText = text;
    dialogVisible = true;
    dialogUrl().clear();
    // Until somebody presses its button the dialog stays; a headless run sees it in the log.
    Util::LogError("Resource Message : " + text);
}

void MvResourceManager::ClickDialog() {
    if (!dialogVisible) return;
    if (!dialogUrl().empty()) {
        engine::Application::OpenURL(dialogUrl());
        return;
    }
    dialogVisible = false;
    engine::Application::Quit(3);
}

void MvResourceManager::RefreshLuaProgress() {
    const double now = engine::Time::realtimeSinceStartup();
    if (now < nextUpdateTime) return;
    nextUpdateTime = now + 1;
    float p = luaScriptsDownloadCount > 0 ? luaScriptsCount / luaScriptsDownloadCount : 0.0f;
    loadingValue = p;
    // Single precision, halves to the even neighbour.
    float percent = std::nearbyint(p * 100.0f);
    std::string dots =
        dotCount >= 1 && dotCount <= 6 ? std::string(static_cast<std::size_t>(dotCount), '.') : "";
    loadingText() = std::string(LUA_UPDATE) + " (" + std::to_string(static_cast<int>(percent)) + "%)" + dots;
    dotCount = dotCount >= 6 ? 1 : dotCount + 1;
}

void MvResourceManager::Awake() {
    instance = this;
}

void MvResourceManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MvResourceManager::DumpState(nlohmann::json& out) const {
    out["state"] = static_cast<int>(state());
    out["initialized"] = initialized();
    out["luaInitialized"] = luaInitialized();
    out["resourceVersion"] = resourceVersion();
    out["luaScriptsCount"] = luaScriptsCount();
    out["luaScriptsDownloadCount"] = luaScriptsDownloadCount();
    out["dataDownloadDone"] = dataDownloadDone();
    out["checkImageDone"] = checkImageDone();
    out["loadingText"] = loadingText();
    out["dialogText"] = dialogText();
    out["dialogVisible"] = dialogVisible();
}

}  // namespace rf
