#pragma once
// The resource manager component, one per process. Its static members fix every server address and
// every local path of the update and the asset service, and carry the update's completion flags that
// the boot state machine polls.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/context/ContextField.h"
#include "core/formats/BundleList.h"
#include "core/text/EnumNames.h"
#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "script/FunctionRef.h"

namespace rf::engine {
class GameObject;
class Image;
class RawImage;
class Text;
}  // namespace rf::engine

namespace rf {

class UIEvent;
class UISlider;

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
    // The application version: the key looked up in the version file, and the last line of every error.
    static constexpr const char* APP_VERSION = "1.5";
    static constexpr const char* APP_PLATFORM_KEY = "KLD_Android";
    static constexpr const char* ERRORTEXT_NETWORK = "無法連線至網路，請檢察網路功能是否正常\n遊戲版本：1.5";
    static constexpr const char* ERRORTEXT_CONTENT_FTP =
        "FTP連接失敗，請確認網路狀況後，重新啟動遊戲！\n遊戲版本：1.5";
    static constexpr const char* ERRORTEXT_CONTENT_BINARY = "遊戲版本不符，請重新下載！\n遊戲版本：1.5";
    static constexpr const char* ERRORTEXT_CONTENT_PACK = "找不到更新資源，請洽客服人員！\n遊戲版本：1.5";
    static constexpr const char* ERRORTEXT_CHECK_DATA = "遊戲資源已更新，請重新啟動遊戲\n遊戲版本：1.5";
    static constexpr const char* ERRORTEXT_DATA =
        "載入資料錯誤，請確定網路連線品質並重新啟動遊戲\n遊戲版本：1.5";
    static constexpr const char* ERRORTEXT_DEPRESS_DATA = "解壓縮失敗，請重新啟動遊戲\n遊戲版本：1.5";
    static constexpr const char* ERRORTEXT_SAVE_DATA = "儲存資料錯誤，請檢查記憶體空間\n遊戲版本：1.5";
    static constexpr const char* ERRORTEXT_APP_URL =
        "版本更新位置異常，請直接至相關網站或商店更新版本！\n遊戲版本：1.5";
    static constexpr const char* LUA_UPDATE = "載入遊戲";

    // The run's update state and settings, kept in the client's context.
    struct RunState {
        MvResourceManager* instance = nullptr;
        EState state = EState::Normal;
        bool initialized = false;
        bool luaInitialized = false;
        std::string resourceVersion;
        std::string downloadHost;
        bool skipUpdate = false;
        double currentDownloadSize = 0;
        double currentDepressSize = 0;
        // Unscaled seconds of the earliest next refresh of the script progress display.
        double nextUpdateTime = 0;
        int dotCount = 1;
        // Script update counters (not seen by the scripts) and the data and image updates' flags.
        float luaScriptsCount = 0;
        float luaScriptsDownloadCount = 0;
        float dataPackedCount = 0;
        float dataPackedDownloadCount = 0;
        bool dataDownloadDone = false;
        bool checkImageDone = false;
        // The package and resource lists: the size checks' flag, the full run's flags, the local list
        // being worked on and the asset map the full run rebuilds.
        bool checkPackageDone = false;
        bool loading = false;
        bool loaded = false;
        std::optional<core::BundleContainer> bundleContainer;
        std::map<std::string, core::BundleInfo> assets;
        // The full run met a server list it could not read.
        bool listFailed = false;
        // What the loading screen and the message dialog show. The screen draws from these; a headless
        // run logs the dialog's text.
        std::string loadingText;
        float loadingValue = 0;
        std::string dialogText;
        bool dialogVisible = false;
        // The dialog's button: quits (an error dialog) or opens the application download link.
        std::string dialogUrl;
    };
    static RunState& Run();
    static MvResourceManager*& InstanceSlot() { return Run().instance; }
    static EState& StateSlot() { return Run().state; }
    static bool& InitializedSlot() { return Run().initialized; }
    static bool& LuaInitializedSlot() { return Run().luaInitialized; }
    static std::string& ResourceVersionSlot() { return Run().resourceVersion; }
    static std::string& DownloadHostSlot() { return Run().downloadHost; }
    static bool& SkipUpdateSlot() { return Run().skipUpdate; }
    static double& CurrentDownloadSizeSlot() { return Run().currentDownloadSize; }
    static double& CurrentDepressSizeSlot() { return Run().currentDepressSize; }
    static double& NextUpdateTimeSlot() { return Run().nextUpdateTime; }
    static int& DotCountSlot() { return Run().dotCount; }
    static float& LuaScriptsCountSlot() { return Run().luaScriptsCount; }
    static float& LuaScriptsDownloadCountSlot() { return Run().luaScriptsDownloadCount; }
    static float& DataPackedCountSlot() { return Run().dataPackedCount; }
    static float& DataPackedDownloadCountSlot() { return Run().dataPackedDownloadCount; }
    static bool& DataDownloadDoneSlot() { return Run().dataDownloadDone; }
    static bool& CheckImageDoneSlot() { return Run().checkImageDone; }
    static bool& CheckPackageDoneSlot() { return Run().checkPackageDone; }
    static bool& LoadingSlot() { return Run().loading; }
    static bool& LoadedSlot() { return Run().loaded; }
    static std::optional<core::BundleContainer>& BundleContainerSlot() { return Run().bundleContainer; }
    static std::map<std::string, core::BundleInfo>& AssetsSlot() { return Run().assets; }
    static std::string& LoadingTextSlot() { return Run().loadingText; }
    static float& LoadingValueSlot() { return Run().loadingValue; }
    static std::string& DialogTextSlot() { return Run().dialogText; }
    static bool& DialogVisibleSlot() { return Run().dialogVisible; }
    static std::string& DialogUrlSlot() { return Run().dialogUrl; }

    static constexpr ContextField<MvResourceManager*, &InstanceSlot> instance{};
    static constexpr ContextField<EState, &StateSlot> state{};
    static constexpr ContextField<bool, &InitializedSlot> initialized{};
    static constexpr ContextField<bool, &LuaInitializedSlot> luaInitialized{};
    static constexpr ContextField<std::string, &ResourceVersionSlot> resourceVersion{};

    // The download server's host (HOST[:PORT]), a setting; "" until configured.
    static constexpr ContextField<std::string, &DownloadHostSlot> downloadHost{};
    // Boots with the update stubbed: Initialize and UpdateLuaScripts set their flags at once and the
    // scripts already in the persistent data folder are used.
    static constexpr ContextField<bool, &SkipUpdateSlot> skipUpdate{};

    static constexpr ContextField<double, &CurrentDownloadSizeSlot> currentDownloadSize{};
    static constexpr ContextField<double, &CurrentDepressSizeSlot> currentDepressSize{};
    static constexpr ContextField<double, &NextUpdateTimeSlot> nextUpdateTime{};
    static constexpr ContextField<int, &DotCountSlot> dotCount{};
    static constexpr ContextField<float, &LuaScriptsCountSlot> luaScriptsCount{};
    static constexpr ContextField<float, &LuaScriptsDownloadCountSlot> luaScriptsDownloadCount{};
    static constexpr ContextField<float, &DataPackedCountSlot> dataPackedCount{};
    static constexpr ContextField<float, &DataPackedDownloadCountSlot> dataPackedDownloadCount{};
    static constexpr ContextField<bool, &DataDownloadDoneSlot> dataDownloadDone{};
    static constexpr ContextField<bool, &CheckImageDoneSlot> checkImageDone{};
    static constexpr ContextField<bool, &CheckPackageDoneSlot> checkPackageDone{};
    static constexpr ContextField<bool, &LoadingSlot> loading{};
    static constexpr ContextField<bool, &LoadedSlot> loaded{};
    static constexpr ContextField<std::optional<core::BundleContainer>, &BundleContainerSlot>
        bundleContainer{};
    static constexpr ContextField<std::map<std::string, core::BundleInfo>, &AssetsSlot> assets{};
    static constexpr ContextField<std::string, &LoadingTextSlot> loadingText{};
    static constexpr ContextField<float, &LoadingValueSlot> loadingValue{};
    static constexpr ContextField<std::string, &DialogTextSlot> dialogText{};
    static constexpr ContextField<bool, &DialogVisibleSlot> dialogVisible{};
    static constexpr ContextField<std::string, &DialogUrlSlot> dialogUrl{};

    static std::string HTTP_PATH();
    static std::string resourcePath() { return resourceVersion() + "/"; }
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
    // The synchronous version check and application redirect.
    static bool CheckVersion();
    static void DownloadApp();
    // The data-pack and image-pack updates the scripts start.
    static void UpdateDataPacked(bool checkSize, const std::vector<std::string>& txtName);
    static void UpdateImagePack(bool checkSize, const std::vector<std::string>& txtName);
    // The package and resource size checks and the full run of packages and bundles.
    static void CheckPackageSzie();
    static void CheckResourceSzie();
    static void LoadAllAssets();

    // Writing the state: an error state shows its text, every change is logged.
    static void SetState(EState value);
    static const char* StateName(EState value) { return core::NameOf(STATE_NAMES, value); }
    static EState GetErrorState(const std::string& errorText);
    // The message dialog whose only button quits the application (exit status 3).
    static void ShowErrorMsg(const std::string& text);
    // The message dialog: a click on its button hides it and calls the script function.
    static void ShowMessage(const std::string& content, script::FunctionRef callback);
    // The button of the dialog was pressed.
    static void ClickDialog();
    // Shows the loading screen and the dialog as the run's state has them.
    static void SyncView();

    static constexpr float LOGO_SECONDS = 3.0f;

    // The loading screen and the message dialog, bound when the component wakes.
    engine::Ref<engine::GameObject> uiResource;
    engine::Ref<engine::Text> text_Content;
    engine::Ref<UIEvent> event_Check;
    engine::Ref<engine::GameObject> uiLoading;
    engine::Ref<engine::Text> loadingText_Loading;
    engine::Ref<UISlider> loadingSlider;
    engine::Ref<engine::Image> logoBG;
    engine::Ref<engine::RawImage> logo;
    // The script update's progress text and bar, at most once a second.
    static void RefreshLuaProgress();

    const char* KindName() const override { return "MvResourceManager"; }
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void DumpState(nlohmann::json& out) const override;
};

// The platform's path join: a name that is itself an absolute path is used unchanged.
std::string PathCombine(const std::string& folder, const std::string& name);

}  // namespace rf
