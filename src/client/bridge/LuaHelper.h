#pragma once
// The scripts' toolbox: framework managers, build facts, text encodings and digests, files and the
// device, scene-tree searches, simple tweens, and calls back into script functions.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/bridge/SceneNode.h"
#include "client/bridge/TextEncoding.h"
#include "core/text/EnumNames.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/tween/Tween.h"
#include "script/BytesArg.h"
#include "script/FunctionRef.h"
#include "script/ValueList.h"
#include "script/VarArgs.h"

namespace rf::engine {
class InputField;
class RectTransform;
}  // namespace rf::engine

namespace rf {

class LuaHelper {
  public:
    static constexpr int TextureFormat_RGB24 = 3;
    static constexpr int TextureFormat_RGBA4444 = 13;

    enum class EVersion : int { Debug = 0, QA = 1, Release = 2, ReleaseTest = 3 };
    static constexpr auto VERSION_NAMES = core::EnumNames<EVersion>({{"Debug", EVersion::Debug},
                                                                     {"QA", EVersion::QA},
                                                                     {"Release", EVersion::Release},
                                                                     {"ReleaseTest", EVersion::ReleaseTest}});
    static constexpr EVersion BUILD_VERSION = EVersion::Release;

    // The class table bound under a name ("rf." prefixes are accepted), as the scripts hold it; nothing
    // for a name no class was bound under.
    static script::ValueList GetType(lua_State* L, std::string_view name);

    // Managers by role; null when nothing registered that name.
    static engine::Component* GetPanelManager();
    static engine::Component* GetResManager();
    static engine::Component* GetSoundManager();
    // Found by name in the facade's manager table; scripts see each as its own class.
    static engine::Component* GetNetManager();
    static engine::Component* GetPoolManager();

    static const std::set<std::string>& defines();
    static bool CheckDefine(std::string_view symbol);
    static std::string GetVersion();
    static constexpr bool IsApplePlatform = false;
    static constexpr bool IsAndroidPlatform = true;
    static constexpr bool IsStandalone = false;
    static constexpr bool IsMacOS = false;
    static constexpr bool IsEditor = false;
    static std::string GetiOSversion() { return ""; }
    static void Quit();

    // Hand bytes or a text back to a script function, with the warning lines the scripts' authors
    // look for in the log.
    static void OnCallLuaFunc(script::BytesArg bytes, const script::FunctionRef& fn);
    static void OnJsonCallFunc(std::string_view text, const script::FunctionRef& fn);

    static engine::Color GetColor(int r, int g, int b, int a);
    // Simple tweens that start at once; the tweening library owns them.
    static engine::Tween* TweenMove(engine::Transform* target, float x, float y, float z, float time);
    static engine::Tween* TweenLocalMove(engine::Transform* target, float x, float y, float z, float time);
    static engine::Tween* TweenJumpUI(engine::Transform* target, float x, float y, float z, float power,
                                      int jumps, float duration, bool snapping);
    static engine::Tween* TweenScale(engine::Transform* target, float endScale, float duration);
    static engine::Tween* TweenAnchoredPosition(engine::RectTransform* target, float x, float y, float time);

    // UI: a value-changed listener calling the function with the new text (listeners accumulate); the
    // colour of a drawable element, else the effect colour of a shadow or outline (anything else is
    // ignored); a rectangle's world centre and its local width and height.
    static void AddInputFieldValueChangeEvent(engine::InputField* field, script::FunctionRef function);
    static void SetColor(engine::Component* component, engine::Color color);
    static engine::Vector2 GetRectTransformCenter(engine::RectTransform* rect);
    static engine::Vector2 GetRectTransformSize(engine::RectTransform* rect);

    // A time span given in ticks of 100 ns, as the scripts receive spans from the host.
    static double GetTotalSeconds(std::int64_t ticks) { return static_cast<double>(ticks) / 1e7; }
    // Raises core::EncodingError for a code page without an encoding.
    static std::shared_ptr<TextEncoding> GetEncoding(int codePage);
    static std::string ToUTF8Bytes(std::string_view text);
    static std::string ToDefultBytes(std::string_view text);
    static std::string BytesToString(const TextEncoding& encoding, script::BytesArg bytes);
    static std::string StringToBytes(const TextEncoding& encoding, std::string_view text);
    static std::string StringTrim(std::string_view text);
    static std::string ToBase64String(std::string_view text);
    // Raises core::EncodingError for text that is not Base64.
    static std::string FromBase64String(std::string_view base64);
    // Raises std::invalid_argument when fewer than 8 bytes are given.
    static std::string Int64ToString(script::BytesArg bytes);
    // Raises std::invalid_argument / std::out_of_range for text that is not a 64-bit integer.
    static std::string StringToInt64(std::string_view text);
    static std::string MD5(script::BytesArg text);

    static bool IsSimpleDiskUtilsWork();
    // Megabytes available on the storage that holds the persistent data folder.
    static std::int64_t GetAvailableSpace();
    static std::vector<std::string> GetDirectoryFiles(const std::string& folder, const std::string& pattern);
    static std::string SaveFilePanel() { return ""; }
    static std::string OpenFolderPanel() { return ""; }

    static engine::GameObject* FindChildRecursively(SceneNode node, std::string_view name,
                                                    bool includeInactive);
    static std::vector<engine::GameObject*> FindChildsRecursively(SceneNode node, std::string_view name,
                                                                  bool includeInactive);
    static void SetChildsActive(engine::GameObject* object, bool active);

    // The calling state's traceback with the message at level 1, logged as an error. Scripts pass the
    // state first when they have it (LuaHelper.LogLuaCallstack(state, message)) or just the message;
    // the traceback is always of the calling state.
    static void LogLuaCallstack(lua_State* L, script::VarArgs args);

    // Notifications have no Android form here.
    static void InitNotification() {}
    static void SaveNotifications(std::string_view) {}
    static void ClearAllNotifications(std::string_view) {}
    static void AddNotifications(double, std::string_view, std::string_view, std::string_view) {}
};

}  // namespace rf
