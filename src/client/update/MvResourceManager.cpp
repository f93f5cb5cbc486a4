#include "client/update/MvResourceManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "client/bridge/Routines.h"
#include "client/bridge/Util.h"
#include "client/ui/UIEvent.h"
#include "client/ui/UISlider.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

#include <cmath>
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

namespace {

template <typename T>
engine::Ref<T> ComponentAt(engine::GameObject* under, const char* path) {
    engine::Transform* found = under->transform()->Find(path);
    return engine::Ref<T>(found ? found->gameObject()->GetComponent<T>() : nullptr);
}

engine::Enumerator HideLogoLater(engine::Ref<MvResourceManager> manager) {
    co_yield engine::WaitForSeconds{MvResourceManager::LOGO_SECONDS};
    if (!manager) co_return;
    if (engine::Image* bg = manager->logoBG.Get()) bg->gameObject()->SetActive(false);
    if (engine::RawImage* picture = manager->logo.Get()) picture->SetTexture(nullptr);
}

// Shows the dialog with the text and one click listener on its button.
void ShowDialog(const std::string& text, UILuaEvent::HostCallback onClick) {
    MvResourceManager* self = MvResourceManager::instance;
    if (!self) {
        Util::LogError("MvResourceManager: no message dialog to show \"" + text + "\"");
        return;
    }
    if (engine::GameObject* dialog = self->uiResource.Get()) dialog->SetActive(true);
    if (engine::Text* content = self->text_Content.Get()) content->SetText(text);
    if (UIEvent* button = self->event_Check.Get()) {
        button->ClearListener();
        button->SetListener(static_cast<int>(engine::EEventTriggerType::PointerClick), std::move(onClick));
    }
}

void HideDialog() {
    if (MvResourceManager* self = MvResourceManager::instance)
        if (engine::GameObject* dialog = self->uiResource.Get()) dialog->SetActive(false);
}

}  // namespace

void MvResourceManager::Awake() {
    instance = this;
    if (engine::GameObject* ui = engine::GameObject::Find("UI")) {
        engine::Transform* t = ui->transform();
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
    Routines::Start(HideLogoLater(engine::Ref<MvResourceManager>(this)));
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
    const char* name = core::NameOf(STATE_NAMES, value);
    Util::Log(std::string("Resource State : ") + (name ? name : std::to_string(static_cast<int>(value))));
}

MvResourceManager::EState MvResourceManager::GetErrorState(const std::string& errorText) {
    if (errorText.find("Disk full") != std::string::npos ||
        errorText.find("Sharing violation") != std::string::npos)
        return EState::SaveDataError;
    return EState::LoadDataError;
}

void MvResourceManager::ShowMessage(const std::string& content, script::FunctionRef callback) {
    ShowDialog(content, [callback](UILuaEvent&) {
        HideDialog();
        if (callback) callback.Call();
    });
}

void MvResourceManager::ShowErrorMsg(const std::string& text) {
    ShowDialog(text, [](UILuaEvent&) {
        HideDialog();
        Util::Log("MvResourceManager: quit from the error dialog");
        engine::Application::Quit(ERROR_DIALOG_EXIT_STATUS);
    });
}

std::string MvResourceManager::ProgressText(float progress, int dots) {
    // Single precision first, then to the nearest whole number with halves to even (the default mode).
    const float percent = progress * 100.0f;
    const long n = std::lrintf(percent);
    std::string text = std::string(LUA_UPDATE) + " (" + std::to_string(n) + "%)";
    if (dots >= 1 && dots <= 6) text += std::string(static_cast<std::size_t>(dots), '.');
    return text;
}

void MvResourceManager::RefreshProgress(float progress) {
    MvResourceManager* self = instance;
    if (!self) return;
    const double now = engine::Time::realtimeSinceStartup();
    if (now < self->nextUpdateTime) return;
    self->nextUpdateTime = now + 1.0;
    if (UISlider* slider = self->loadingSlider.Get()) slider->SetValue(progress);
    if (engine::Text* text = self->loadingText_Loading.Get())
        text->SetText(ProgressText(progress, self->dotCount));
    self->dotCount = self->dotCount >= 6 ? 1 : self->dotCount + 1;
}

void MvResourceManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace rf
