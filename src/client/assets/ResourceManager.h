#pragma once
// The framework's own bundle loader, "ResourceManager" among the managers: bundles by name with one
// request queue per bundle, dependency tracking and reference counts. It is separate from the asset
// request service behind MvResourceManager.Load and shares nothing with it.
//
// Names resolve through a manifest that nothing in the program fills (its loader never reads one), so
// by default only names with a folder in them resolve; the host may hand it a manifest and a base
// address. Load passes and bundle loads run as routines of this component, stepped once per frame.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Enumerator.h"
#include "script/FunctionRef.h"

namespace rf::engine {
class Asset;
class AssetBundle;
}  // namespace rf::engine

namespace rf {

class ResourceManager : public engine::Behaviour {
  public:
    static constexpr const char* STREAMING_ASSETS = "StreamingAssets";
    static constexpr const char* BUNDLE_EXTENSION = ".abpak";
    // The kind of asset LoadTemplate asks for: scene object templates.
    static constexpr const char* TEMPLATE_TYPE = "GameObject";

    using HostCallback = std::function<void(const std::vector<std::shared_ptr<engine::Asset>>&)>;

    struct AssetBundleInfo {
        std::shared_ptr<engine::AssetBundle> m_AssetBundle;
        int m_ReferencedCount = 0;
    };
    struct LoadAssetRequest {
        std::string assetType;
        std::vector<std::string> assetNames;
        script::FunctionRef luaFunc;
        HostCallback sharpFunc;
    };
    // Every bundle path; per bundle its dependencies and content hash.
    struct Manifest {
        std::vector<std::string> bundles;
        std::map<std::string, std::vector<std::string>> dependencies;
        std::map<std::string, std::string> hashes;
    };

    const char* KindName() const override { return "ResourceManager"; }

    // Calls initOK at once (if given); loads nothing.
    void Initialize(const std::string& manifestName, const std::function<void()>& initOK);
    void LoadTemplate(const std::string& abName, const std::string& assetName, HostCallback func);
    void LoadTemplate(const std::string& abName, std::vector<std::string> assetNames, HostCallback func);
    void LoadTemplate(const std::string& abName, std::vector<std::string> assetNames,
                      script::FunctionRef func);
    void UnloadAssetBundle(const std::string& abName, bool isThorough);
    void LoadBinary(const std::string&, const script::FunctionRef&) {}

    // The bundle path a name stands for; none (logged) when the manifest knows no such bundle.
    std::optional<std::string> GetRealAssetPath(const std::string& abName) const;
    // The bundle when it and every dependency recorded for it are loaded.
    AssetBundleInfo* GetLoadedAssetBundle(const std::string& abName);

    void SetManifest(Manifest manifest) { manifest_ = std::move(manifest); }
    void SetBaseDownloadingURL(std::string url) { m_BaseDownloadingURL = std::move(url); }

    const std::map<std::string, AssetBundleInfo>& loadedAssetBundles() const { return m_LoadedAssetBundles; }
    const std::map<std::string, std::vector<std::string>>& dependencies() const { return m_Dependencies; }
    bool HasLoadRequests(const std::string& path) const { return m_LoadRequests.count(path) != 0; }

  private:
    void Queue(const std::string& abName, LoadAssetRequest request);
    engine::Enumerator OnLoadAsset(std::string abName);
    engine::Enumerator OnLoadAssetBundle(std::string abName, std::vector<std::string> chain);
    void UnloadAssetBundleInternal(const std::string& abName, bool isThorough);

    std::string m_BaseDownloadingURL;
    Manifest manifest_;
    std::map<std::string, std::vector<std::string>> m_Dependencies;
    std::map<std::string, AssetBundleInfo> m_LoadedAssetBundles;
    std::map<std::string, std::vector<LoadAssetRequest>> m_LoadRequests;
};

}  // namespace rf
