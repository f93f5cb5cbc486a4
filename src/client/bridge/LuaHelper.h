#pragma once
// The scripts' toolbox: framework managers, build facts, text encodings and digests, files and the
// device, scene-tree searches, simple tweens, and calls back into script functions.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/Encoding.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace rf {

class NetworkManager;
class ObjectPoolManager;

class LuaHelper {
  public:
    static constexpr int TextureFormat_RGB24 = 3;
    static constexpr int TextureFormat_RGBA4444 = 13;

    enum class EVersion : int { Debug = 0, QA = 1, Release = 2, ReleaseTest = 3 };
    static constexpr EVersion BUILD_VERSION = EVersion::Release;

    // Managers by role; null when nothing registered that name.
    static engine::Component* GetPanelManager();
    static engine::Component* GetResManager();
    static engine::Component* GetSoundManager();
    static NetworkManager* GetNetManager();
    static ObjectPoolManager* GetPoolManager();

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

    static engine::Color GetColor(int r, int g, int b, int a);

    // A time span given in ticks of 100 ns, as the scripts receive spans from the host.
    static double GetTotalSeconds(std::int64_t ticks) { return static_cast<double>(ticks) / 1e7; }
    static std::shared_ptr<const core::Encoding> GetEncoding(int codePage);
    static std::string ToUTF8Bytes(std::string_view text);
    static std::string ToDefultBytes(std::string_view text);
    static std::string BytesToString(const core::Encoding& encoding, std::string_view bytes);
    static std::string StringToBytes(const core::Encoding& encoding, std::string_view text);
    static std::string StringTrim(std::string_view text);
    static std::string ToBase64String(std::string_view text);
    // Raises core::EncodingError for text that is not Base64.
    static std::string FromBase64String(std::string_view base64);
    // Raises std::invalid_argument when fewer than 8 bytes are given.
    static std::string Int64ToString(std::string_view bytes);
    // Raises std::invalid_argument / std::out_of_range for text that is not a 64-bit integer.
    static std::string StringToInt64(std::string_view text);
    static std::string MD5(std::string_view text);

    static bool IsSimpleDiskUtilsWork();
    // Megabytes available on the storage that holds the persistent data folder.
    static std::int64_t GetAvailableSpace();
    static std::vector<std::string> GetDirectoryFiles(const std::string& folder, const std::string& pattern);
    static std::string SaveFilePanel() { return ""; }
    static std::string OpenFolderPanel() { return ""; }

    static engine::GameObject* FindChildRecursively(engine::GameObject* node, std::string_view name,
                                                    bool includeInactive);
    static std::vector<engine::GameObject*> FindChildsRecursively(engine::GameObject* node,
                                                                  std::string_view name,
                                                                  bool includeInactive);
    static void SetChildsActive(engine::GameObject* object, bool active);

    // Notifications have no Android form here.
    static void InitNotification() {}
    static void SaveNotifications(std::string_view) {}
    static void ClearAllNotifications(std::string_view) {}
    static void AddNotifications(double, std::string_view, std::string_view, std::string_view) {}
};

}  // namespace rf
