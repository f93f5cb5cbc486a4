#pragma once
// The asset request service behind MvResourceManager.Load and friends: requests for one asset are
// merged, each bundle is loaded once after the bundles it depends on, bundles stay loaded per lock name
// until that name is unloaded (those without one as soon as the queue is idle), and every finished
// asset is handed to each callback that asked for it, in request order.
//
// It finds an asset's bundle through its catalog (the update's asset map, then its bundle list) and
// falls back on the built-in resources for an asset no bundle holds. Its state is the run's: one per
// client context.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/assets/AssetRequestInfo.h"
#include "engine/Engine.h"
#include "engine/Enumerator.h"
#include "script/FunctionRef.h"
#include "script/ValueList.h"

namespace rf {

// A bundle's record as the service needs it: its name and the bundles to load before it.
struct AssetBundleRecord {
    std::string name;
    std::vector<std::string> dependencies;
};

class AssetRequestService {
  public:
    // An asset key, or a bundle name, to the record of the bundle that holds it.
    using Catalog = std::function<std::optional<AssetBundleRecord>(const std::string& name)>;
    // A bundle name to its address: a "file://" URL or plain path, or an "https://" URL of the
    // server's copy (fetched, decoded and loaded from memory).
    using Locator = std::function<std::string(const std::string& bundleName)>;
    // The built-in resource of that name, or none.
    using BuiltIns = std::function<std::shared_ptr<engine::Asset>(const std::string& name)>;

    // Steps once per frame after the components' updates of the running engine.
    AssetRequestService();
    AssetRequestService(const AssetRequestService&) = delete;
    AssetRequestService& operator=(const AssetRequestService&) = delete;
    ~AssetRequestService();

    // The running client's service.
    static AssetRequestService& Current();

    // None (the default) reads the installed resource list.
    void SetCatalog(Catalog catalog) { catalog_ = std::move(catalog); }
    void SetLocator(Locator locator) { locator_ = std::move(locator); }
    void SetBuiltIns(BuiltIns builtIns) { builtIns_ = std::move(builtIns); }

    // Queues a request; an empty name does nothing. A second request for a pending asset only adds
    // its callback: its lock name is ignored.
    void Load(const std::string& assetName, const std::string& lockName, MvResourceLoadCallback callback,
              std::vector<std::any> args = {}, std::function<void()> dropped = nullptr);
    // The script forms: the function gets (asset name, asset, args); LoadData's gets a binary reader
    // over the data asset's bytes, closed when it returns; LoadAudio's the audio clip (lock "").
    void LoadForScript(const std::string& assetName, const std::string& lockName,
                       script::FunctionRef callback, script::ValueList args);
    void LoadData(const std::string& assetName, const std::string& lockName, script::FunctionRef callback);
    void LoadAudio(const std::string& assetName, script::FunctionRef callback);
    // The data reader's completion, shared with the synchronous loads.
    static void ReadData(const std::string& assetName, const std::shared_ptr<engine::Asset>& asset,
                         const script::FunctionRef& callback);
    // A binary reader over the packed file GetResourcePackedLocalPath(assetName), closed after the
    // callback; a missing file raises to the caller.
    static void LoadResourcePackedData(const std::string& assetName, const script::FunctionRef& callback);

    // Loads at once from the installed bundles (its dependencies first), or from the built-in
    // resources when no bundle holds it; the callback gets the asset, or none when its bundle has no
    // such asset.
    void LoadLocalResource(const std::string& assetName, const std::string& lockName,
                           const MvResourceLoadCallback& callback, const std::vector<std::any>& args = {});
    void LoadLocalAsset(const std::string& assetName, const std::string& lockName,
                        script::FunctionRef callback, script::ValueList args);
    void LoadLocalData(const std::string& assetName, const std::string& lockName,
                       script::FunctionRef callback);

    // Marks the bundles loaded under lockName for release at the next idle frame.
    void Unload(const std::string& lockName);

    // The per-frame step: starts new requests, delivers finished ones, then, on an idle frame,
    // releases the bundles whose lock name is "" or was unloaded.
    void Update();

    const std::map<std::string, std::shared_ptr<AssetRequestInfo>>& assetRequests() const {
        return assetRequests_;
    }
    const std::map<std::string, std::shared_ptr<AssetRequestInfo>>& bundleRequests() const {
        return bundleRequests_;
    }
    const std::set<std::string>& unloadRequests() const { return unloadRequests_; }

  private:
    engine::Enumerator LoadTask(std::string name, std::string lockName, bool isDependency,
                                std::vector<std::string> chain, std::shared_ptr<bool> failed);
    // The catalog used until one is set: the installed resource list ("ResourceList.dat"), read once,
    // asset keys first (the first bundle listing a key keeps it), then bundle names.
    std::optional<AssetBundleRecord> FindInInstalledList(const std::string& name);
    void LoadLocal(const std::string& assetName, const std::string& lockName,
                   const MvResourceLoadCallback* callback, const std::vector<std::any>& args,
                   std::vector<std::string>& chain);
    void Deliver(const std::string& name, AssetRequestInfo& request);

    std::map<std::string, std::shared_ptr<AssetRequestInfo>> assetRequests_;
    std::map<std::string, std::shared_ptr<AssetRequestInfo>> bundleRequests_;
    std::set<std::string> unloadRequests_;
    Catalog catalog_;
    bool listRead_ = false;
    std::map<std::string, AssetBundleRecord> installedBundles_;
    std::map<std::string, std::string> installedAssets_;  // asset key to bundle name
    Locator locator_;
    BuiltIns builtIns_;
    engine::Engine* engine_ = nullptr;
    engine::Engine::HookId hook_ = 0;
};

}  // namespace rf
