#pragma once
// The resource manager component, one per process. Its static members fix every server address and
// every local path of the update and the asset service, and carry the update's completion flags that
// the boot state machine polls.
#include <cstdint>
#include <string>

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

    // What the user reads during the update; every error text ends with the application version.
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
    // The status a click on the error dialog's button quits the client with.
    static constexpr int ERROR_DIALOG_EXIT_STATUS = 3;
    static constexpr float LOGO_SECONDS = 3.0f;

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

    // Stores the state; an error state (7 to 10) shows its text in the error dialog. Logged either way.
    static void SetState(EState value);
    static EState GetErrorState(const std::string& errorText);
    // The message dialog: a click on its button hides it and calls the script function.
    static void ShowMessage(const std::string& content, script::FunctionRef callback);
    // The error dialog: a click on its button hides it and quits the client (exit status 3).
    static void ShowErrorMsg(const std::string& text);
    // The script update's progress on the loading screen, at most once a second (p from 0 to 1).
    static void RefreshProgress(float progress);
    // "載入遊戲 (n%)" and dotCount full stops; n rounds halves to even.
    static std::string ProgressText(float progress, int dots);

    // The loading screen and the message dialog, bound when the component wakes.
    engine::Ref<engine::GameObject> uiResource;
    engine::Ref<engine::Text> text_Content;
    engine::Ref<UIEvent> event_Check;
    engine::Ref<engine::GameObject> uiLoading;
    engine::Ref<engine::Text> loadingText_Loading;
    engine::Ref<UISlider> loadingSlider;
    engine::Ref<engine::Image> logoBG;
    engine::Ref<engine::RawImage> logo;
    double nextUpdateTime = 0;  // unscaled seconds of the next progress refresh
    int dotCount = 1;

    const char* KindName() const override { return "MvResourceManager"; }
    void Awake() override;
    void OnDestroy() override;
};

// The platform's path join: a name that is itself an absolute path is used unchanged.
std::string PathCombine(const std::string& folder, const std::string& name);

}  // namespace rf
