/*
 * Builds the server addresses and local paths of the game's resources, starts the update
 * coroutines, and drives the loading screen and message dialog. Update state lives in the RunState
 * of the current client context, so the static methods work on it even when no component is alive.
 * An entry point resets its flags and counters, then starts a coroutine that writes them as it
 * goes; Update copies texts, visibility and slider value to the widgets through SyncView. Awake
 * has to bind the widgets before anything can appear or be clicked. Initialize comes before the
 * downloads, because it empties the resource version that most addresses contain.
 */
#include "client/update/MvResourceManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include <cmath>

#include "client/bridge/Routines.h"
#include "client/bridge/Util.h"
#include "client/context/ClientContext.h"
#include "client/ui/UIEvent.h"
#include "client/ui/UISlider.h"
#include "client/update/BundleUpdate.h"
#include "client/update/CacheStamp.h"
#include "client/update/PackedUpdate.h"
#include "client/update/RMSPackedLoad.h"
#include "client/update/VersionCheck.h"
#include "core/text/Encoding.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Paths.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace rf {

MvResourceManager::RunState& MvResourceManager::Run() {
    return ClientContext::Current().Get<RunState>();
}

// An empty name gives the folder itself, and a separator is added only when the folder lacks one:
// "/data" and "/data/" both join with "a.lua" to "/data/a.lua". Since a name starting with "/"
// discards the folder, names read from a server list have to be checked before they get here.
std::string PathCombine(const std::string& folder, const std::string& name) {
    if (name.empty()) return folder;
    if (name.front() == '/' || folder.empty()) return name;
    char last = folder.back();
    if (last == '/' || last == '\\') return folder + name;
    return folder + "/" + name;
}

namespace {
// The stamp is requested on each call and goes on last, after the file name, so nothing may be
// appended to the result.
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

// The version becomes a folder: with resourceVersion "12" the path part is "/kvr/12/". No stamp is
// added here, because the callers still append folders and a file name.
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
// Starts from HTTP_PATH instead of GetServerUrl, so a version file can be addressed while
// resourceVersion is still empty.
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
// A bundle already in the persistent data folder wins over the server copy. Only existence is
// tested, not content, and through the error code overload a failed lookup counts as absent and
// yields the server address instead of an exception.
std::string MvResourceManager::GetAssetUrl(const std::string& bundleName) {
    const std::string file = bundleName + ".abpak";
    std::error_code ec;
    if (std::filesystem::exists(GetResourceLocalPath(file), ec)) return GetResourceLocalUrl(file);
    return GetResourcePath(file);
}
// Trimming happens after the join, so it removes a blank at the end of the name, while one at its
// start stays in the middle of the path: "/data" and " a.lua " give "/data/ a.lua".
std::string MvResourceManager::GetTrimmedLocalPath(const std::string& name) {
    return std::string(core::TrimWhiteSpace(GetResourceLocalPath(name)));
}

void MvResourceManager::Initialize() {
    // With the update stubbed, the version, state and size totals stay as they are and no version
    // check runs.
    if (skipUpdate) {
        initialized = true;
        return;
    }
    // Assigned directly instead of through SetState, so this reset is not logged.
    state = EState::Normal;
    resourceVersion().clear();
    currentDownloadSize = 0;
    currentDepressSize = 0;
    // The flag takes the result of the check, so a check that returns false leaves the client
    // uninitialized.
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
    // Flag and counters are reset before the coroutine starts; otherwise a poller could take the
    // true left by an earlier run for the end of this one.
    luaInitialized = false;
    luaScriptsCount = 0;
    luaScriptsDownloadCount = 0;
    loadingText = LUA_UPDATE;
    // Holds back the first percentage for one second; until then the plain text set above stays on
    // screen.
    nextUpdateTime = engine::Time::realtimeSinceStartup() + 1;
    Routines::Start(PackedUpdate::LuaScripts());
}

// The size totals are not reset here, so a size check adds to what earlier checks have counted
// since Initialize zeroed them.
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

void MvResourceManager::CheckPackageSzie() {
    checkPackageDone = false;
    Routines::Start(BundleUpdate::CheckPackageSize());
}

// Shares checkPackageDone with CheckPackageSzie. Run one at a time: with both under way, the flag
// cannot tell which has finished.
void MvResourceManager::CheckResourceSzie() {
    checkPackageDone = false;
    Routines::Start(BundleUpdate::CheckResourceSize());
}

void MvResourceManager::LoadAllAssets() {
    Routines::Start(BundleUpdate::LoadAllAssets());
}

// The state is stored before any dialog opens. Only the four error states touch the dialog; the
// others leave an open message as it is.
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

// Classifies by substring of the error text: a full disk or a locked file is a storage problem,
// and anything else, an empty text included, is reported as a loading error.
MvResourceManager::EState MvResourceManager::GetErrorState(const std::string& errorText) {
    if (errorText.find("Disk full") != std::string::npos ||
        errorText.find("Sharing violation") != std::string::npos)
        return EState::SaveDataError;
    return EState::LoadDataError;
}

namespace {

template <typename T>
engine::Ref<T> ComponentAt(engine::GameObject* under, const char* path) {
    engine::Transform* found = under->transform()->Find(path);
    return engine::Ref<T>(found ? found->gameObject()->GetComponent<T>() : nullptr);
}

engine::Enumerator HideLogoLater(engine::Ref<MvResourceManager> manager) {
    co_yield engine::WaitForSeconds{MvResourceManager::LOGO_SECONDS};
    // The component may have been destroyed during the wait, so the reference is tested again
    // before its widgets are used.
    if (!manager) co_return;
    if (engine::Image* bg = manager->logoBG.Get()) bg->gameObject()->SetActive(false);
    // Drops the picture's hold on the logo texture, which is no longer shown.
    if (engine::RawImage* picture = manager->logo.Get()) picture->SetTexture(nullptr);
}

// The dialog's button gets exactly one click listener.
void AttachClick(UILuaEvent::HostCallback onClick) {
    // Without a live component or a bound button no listener is attached, but the callers have
    // already stored the dialog's text and visibility in the run state.
    MvResourceManager* self = MvResourceManager::instance;
    UIEvent* button = self ? self->event_Check.Get() : nullptr;
    if (!button) return;
    button->ClearListener();
    button->SetListener(static_cast<int>(engine::EEventTriggerType::PointerClick), std::move(onClick));
}

}  // namespace

// Runs every frame, so the dialog and slider are written only when their value differs. Widgets
// that were not found are skipped.
void MvResourceManager::SyncView() {
    MvResourceManager* self = instance;
    if (!self) return;
    if (engine::GameObject* dialog = self->uiResource.Get())
        if (dialog->activeSelf() != dialogVisible()) dialog->SetActive(dialogVisible());
    if (engine::Text* content = self->text_Content.Get()) content->SetText(dialogText());
    if (engine::Text* status = self->loadingText_Loading.Get()) status->SetText(loadingText());
    if (UISlider* slider = self->loadingSlider.Get())
        if (slider->value() != loadingValue()) slider->SetValue(loadingValue());
}

void MvResourceManager::ShowMessage(const std::string& content, script::FunctionRef callback) {
    dialogText = content;
    dialogVisible = true;
    // A link left by an earlier dialog would change what ClickDialog does, so each new message
    // starts without one.
    dialogUrl().clear();
    AttachClick([callback](UILuaEvent&) {
        // Hidden before the script is called, so that a further message opened by the callback is
        // not closed again by this click.
        dialogVisible = false;
        SyncView();
        if (callback) callback.Call();
    });
    SyncView();
}

void MvResourceManager::ShowErrorMsg(const std::string& text) {
    dialogText = text;
    dialogVisible = true;
    dialogUrl().clear();
    // Replaces the listener that an earlier ShowMessage may have left, whose click would only
    // close the dialog instead of quitting.
    AttachClick([](UILuaEvent&) { ClickDialog(); });
    SyncView();
    // Until somebody presses its button the dialog stays; a headless run sees it in the log.
    Util::LogError("Resource Message : " + text);
}

void MvResourceManager::ClickDialog() {
    // Ignores a click that arrives after the dialog was hidden.
    if (!dialogVisible) return;
    // With a link set, the dialog stays open after the browser is launched, so the player can
    // press the button again. Only a dialog without a link leads to quitting.
    if (!dialogUrl().empty()) {
        engine::Application::OpenURL(dialogUrl());
        return;
    }
    dialogVisible = false;
    SyncView();
    engine::Application::Quit(3);
}

// Calls that come too early are dropped, so the text can lag behind the counters. The division is
// in floating point, and a total of zero gives 0 instead of dividing. With 1 of 8 scripts done, p
// is 0.125 and 12.5 shows as 12%; with 3 of 8, 37.5 shows as 38%.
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
    // Cycles through 1 to 6, so the dots grow with each refresh and then start again at one.
    dotCount = dotCount >= 6 ? 1 : dotCount + 1;
}

void MvResourceManager::Awake() {
    // Set before AttachClick below, which finds the button through this pointer.
    instance = this;
    if (engine::GameObject* ui = engine::GameObject::Find("UI")) {
        engine::Transform* t = ui->transform();
        // Only direct children of "UI" are examined, and each widget is then found by its path
        // below that child. A renamed object leaves its reference unbound, and the code using it
        // skips it.
        for (int i = 0; i < t->childCount(); ++i) {
            engine::GameObject* child = t->GetChild(i)->gameObject();
            if (child->name() == "UIResource") {
                uiResource = engine::Ref<engine::GameObject>(child);
                text_Content = ComponentAt<engine::Text>(child, "Image_BG/Text_Message");
                event_Check = ComponentAt<UIEvent>(child, "Image_BG/Image_ChooseDone");
            } else if (child->name() == "UILoading") {
                uiLoading = engine::Ref<engine::GameObject>(child);
                loadingText_Loading = ComponentAt<engine::Text>(child, "Text_Loading");
                loadingSlider = ComponentAt<UISlider>(child, "Slider_Loading");
                logoBG = ComponentAt<engine::Image>(child, "Image_LogoBG");
                logo = ComponentAt<engine::RawImage>(child, "Image_LogoBG/RawImage_Logo");
            }
        }
    }
    if (engine::GameObject* loading = uiLoading.Get()) loading->SetActive(true);
    if (engine::Image* bg = logoBG.Get()) bg->gameObject()->SetActive(true);
    // Whatever the update puts in the dialog (the application redirect too) answers the button.
    AttachClick([](UILuaEvent&) { ClickDialog(); });
    // Passes a reference object instead of a raw pointer, because the coroutine can outlast this
    // component.
    Routines::Start(HideLogoLater(engine::Ref<MvResourceManager>(this)));
}

void MvResourceManager::Update() {
    // The update writes the run's state; the screen follows it once a frame.
    if (instance == this) SyncView();
}

void MvResourceManager::OnDestroy() {
    // A component that has been replaced must not clear the pointer of its successor.
    if (instance == this) instance = nullptr;
}

// Reads the shared run state, not data of this object, so two components under the same context
// report the same values. The state is written as its number, not its name.
void MvResourceManager::DumpState(nlohmann::json& out) const {
    out["state"] = static_cast<int>(state());
    out["initialized"] = initialized();
    out["luaInitialized"] = luaInitialized();
    out["resourceVersion"] = resourceVersion();
    out["luaScriptsCount"] = luaScriptsCount();
    out["luaScriptsDownloadCount"] = luaScriptsDownloadCount();
    out["dataDownloadDone"] = dataDownloadDone();
    out["checkImageDone"] = checkImageDone();
    out["checkPackageDone"] = checkPackageDone();
    out["loaded"] = loaded();
    out["loadingText"] = loadingText();
    out["dialogText"] = dialogText();
    out["dialogVisible"] = dialogVisible();
}

}  // namespace rf
