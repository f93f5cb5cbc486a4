#pragma once
// The resource manager component, one per process. Its static members fix every server address and
// every local path of the update and the asset service, and carry the update's completion flags that
// the boot state machine polls.
#include <cstdint>
#include <string>

#include "core/text/EnumNames.h"
#include "engine/Behaviour.h"

namespace rf {

class MvResourceManager : public engine::Behaviour {
  public:
    enum class EState : int {
        Normal = 0,
        Downloading = 5,
        Downloaded = 6,
        LoadCheckError = 7,
        LoadDataError = 8,
        DepressError = 9,
        SaveDataError = 10,
    };
    static constexpr auto STATE_NAMES = core::EnumNames<EState>({{"Normal", EState::Normal},
                                                                 {"Downloading", EState::Downloading},
                                                                 {"Downloaded", EState::Downloaded},
                                                                 {"LoadCheckError", EState::LoadCheckError},
                                                                 {"LoadDataError", EState::LoadDataError},
                                                                 {"DepressError", EState::DepressError},
                                                                 {"SaveDataError", EState::SaveDataError}});

    static constexpr const char* PLATFORM_TEXT = "Android";
    static constexpr const char* RESOURCES_PATH_FILENAME = "ResourcePath_ANDROID.dat";
    static constexpr const char* APP_DOWNLOAD_PATH_FILENAME = "APP_DownloadPath.dat";

    static MvResourceManager* instance;
    static EState state;
    static bool initialized;
    static bool luaInitialized;
    static std::string resourceVersion;

    // The download server's host (HOST[:PORT]), a setting; "" until configured.
    static std::string downloadHost;
    // Boots with the update stubbed: Initialize and UpdateLuaScripts set their flags at once and the
    // scripts already in the persistent data folder are used.
    static bool skipUpdate;

    static std::string HTTP_PATH();
    static std::string resourcePath() { return resourceVersion + "/"; }
    static std::string ASSETBUNDLES_PATH();

    // Server addresses; each ends with "?" and the cache-busting stamp.
    static std::string GetServerUrl();
    static std::string GetResourcePath(const std::string& name);
    static std::string GetBasePackagePath(const std::string& name);
    static std::string GetPatchDataPath(const std::string& name);
    static std::string GetResourcePackedPath(const std::string& name);
    static std::string GetLuaPath(const std::string& name);
    static std::string GetCommonPath(const std::string& name, bool withPlatformText);
    static std::string GetVersionFileUrl(const std::string& fileName);

    // Local store paths.
    static std::string GetResourceLocalPath(const std::string& name);
    static std::string GetResourcePackedLocalPath(const std::string& name);
    static std::string GetResourceLocalUrl(const std::string& name);
    static std::string GetStreamingAssetsPath(const std::string& name);
    static std::string GetAssetUrl(const std::string& bundleName);
    // GetResourceLocalPath with white space trimmed from both ends of the result, as the local file
    // operations and the per-file update paths use it.
    static std::string GetTrimmedLocalPath(const std::string& name);

    // The two update entry points the boot sequence calls.
    static void Initialize();
    static void UpdateLuaScripts();

    // Forgets the run's state (tests and a restart of the process's update).
    static void ResetState();

    const char* KindName() const override { return "MvResourceManager"; }
    void Awake() override;
    void OnDestroy() override;
};

// The platform's path join: a name that is itself an absolute path is used unchanged.
std::string PathCombine(const std::string& folder, const std::string& name);

}  // namespace rf
