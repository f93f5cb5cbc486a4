/*
 * Loads assets out of bundles and hands them to host or script callbacks. Queued requests are kept
 * by asset name; Update starts a LoadTask coroutine for each new one, the task writes its outcome
 * into the entry's state, and a later Update delivers it. The LoadLocal family does the same work
 * at once, inside the call, for installed files. Both paths keep their bundles in bundleRequests_,
 * so a bundle opened by one serves the other. Bundles are released by Update only when no asset
 * request is pending, according to their lock names.
 */
#include "client/assets/AssetRequestService.h"

#include <algorithm>
#include <filesystem>

#include "client/bridge/Routines.h"
#include "client/context/ClientContext.h"
#include "client/update/MvResourceManager.h"
#include "core/assets/AssetKey.h"
#include "core/formats/BundleList.h"
#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/TextAsset.h"
#include "script/BinaryReader.h"

namespace rf {
namespace {

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

}  // namespace

// Without a current engine there is no hook, and Update then runs only if someone calls it. The
// locator set here is a default that turns a bundle name into the address RequestBundle loads
// from.
AssetRequestService::AssetRequestService() : engine_(engine::Engine::Current()) {
    locator_ = [](const std::string& bundleName) { return MvResourceManager::GetAssetUrl(bundleName); };
    if (engine_) hook_ = engine_->AddHook(engine::EFramePhase::AfterUpdate, [this] { Update(); });
}

AssetRequestService::~AssetRequestService() {
    // The hook captures this, so it has to go before the service does. The comparison avoids
    // touching engine_ when that engine is no longer the current one.
    if (engine_ && engine::Engine::Current() == engine_) engine_->RemoveHook(hook_);
}

AssetRequestService& AssetRequestService::Current() {
    return ClientContext::Current().Get<AssetRequestService>();
}

// Resolves either an asset key or a bundle name to the bundle's record. Asset keys are tried
// first, so they win when the same text is also a bundle name.
std::optional<AssetBundleRecord> AssetRequestService::FindInInstalledList(const std::string& name) {
    if (!listRead_) {
        // Set before the read, so a missing or broken list is tried once and not again on every
        // lookup.
        listRead_ = true;
        const std::string path = MvResourceManager::GetResourceLocalPath("ResourceList.dat");
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            std::string error;
            std::optional<core::BundleContainer> list;
            // Parse can refuse with a message or throw, and the file read can throw too; each ends
            // in the same error string and a single log line.
            try {
                list = core::BundleContainer::Parse(engine::ReadFileBytes(path), &error);
            } catch (const std::exception& e) {
                error = e.what();
            }
            if (!list && !error.empty()) engine::Log::Error("ResourceList.dat : " + error);
            if (list) {
                for (const auto& [bundleName, info] : list->bundles) {
                    // Stored under the list's own key even when info.name differs.
                    // installedAssets_ refers to that key, so the at() in the lookup below finds
                    // its record.
                    installedBundles_[bundleName] = {info.name.empty() ? bundleName : info.name,
                                                     info.dependencies};
                    for (const auto& assetPath : info.assets) {
                        std::string key = core::AssetKey::Of(assetPath);
                        // emplace keeps the first owner: if two bundles list the same asset, the
                        // earlier one goes on serving it and the later one is only logged.
                        if (!installedAssets_.emplace(key, bundleName).second)
                            engine::Log::Error("Asset Duplicate !! " + assetPath + key);
                    }
                }
            }
        }
    }
    if (auto it = installedAssets_.find(name); it != installedAssets_.end())
        return installedBundles_.at(it->second);
    if (auto it = installedBundles_.find(name); it != installedBundles_.end()) return it->second;
    return std::nullopt;
}

// Only queues; loading starts in the next Update. Requests for a name that is already queued or
// loading share one entry and one load, and each adds its handler. The lock name of the first
// request stands, and those of later ones are ignored. An empty asset name is dropped without
// calling anything.
void AssetRequestService::Load(const std::string& assetName, const std::string& lockName,
                               MvResourceLoadCallback callback, std::vector<std::any> args,
                               std::function<void()> dropped) {
    if (assetName.empty()) return;
    // operator[] leaves a null pointer for a new name, which is how a first request is told from a
    // repeated one.
    auto& entry = assetRequests_[assetName];
    if (!entry) {
        entry = std::make_shared<AssetRequestInfo>();
        entry->assetName = assetName;
        entry->lockName = lockName;
    }
    entry->handlers.push_back({std::move(callback), std::move(args), std::move(dropped)});
}

// The script arguments travel inside the closure, so the handler ignores the std::any list that
// host callers use.
void AssetRequestService::LoadForScript(const std::string& assetName, const std::string& lockName,
                                        script::FunctionRef callback, script::ValueList args) {
    // A failing script function is logged by the call itself, with its traceback.
    Load(assetName, lockName,
         [callback, args](const std::string& name, const std::shared_ptr<engine::Asset>& asset,
                          const std::vector<std::any>&) { callback.Call(name, asset, args); });
}

void AssetRequestService::LoadData(const std::string& assetName, const std::string& lockName,
                                   script::FunctionRef callback) {
    Load(assetName, lockName,
         [callback](const std::string& name, const std::shared_ptr<engine::Asset>& asset,
                    const std::vector<std::any>&) { ReadData(name, asset, callback); });
}

// The empty lock name means that a bundle first opened by this request is released as soon as no
// requests are pending. An asset that is not an AudioClip ends the request without a call to the
// script.
void AssetRequestService::LoadAudio(const std::string& assetName, script::FunctionRef callback) {
    Load(assetName, "",
         [callback](const std::string&, const std::shared_ptr<engine::Asset>& asset,
                    const std::vector<std::any>&) {
             auto clip = std::dynamic_pointer_cast<engine::AudioClip>(asset);
             if (clip && callback) callback.Call(clip);
         });
}

// Wraps the asset's bytes in a reader for the length of one script call. The reader is closed
// right after the callback, so the script must finish reading before it returns. Other asset
// types, a null asset and an empty callback are ignored.
void AssetRequestService::ReadData(const std::string& assetName, const std::shared_ptr<engine::Asset>& asset,
                                   const script::FunctionRef& callback) {
    auto data = std::dynamic_pointer_cast<engine::TextAsset>(asset);
    if (!data || !callback) return;
    auto reader = std::make_shared<script::BinaryReader>(data->bytes(), data);
    engine::Log::Info("Read Data " + assetName + " Start !!");
    if (callback.Call(reader) == script::ECallStatus::Failed)
        engine::Log::Error("Read Data " + assetName + " Fail !! (the script error above)");
    reader->Close();
}

// Reads a packed file directly, with no bundle, queue or lock involved. The callback runs before
// this returns, and its reader is closed afterwards, as in ReadData.
void AssetRequestService::LoadResourcePackedData(const std::string& assetName,
                                                 const script::FunctionRef& callback) {
    if (!callback) return;
    const std::string path = MvResourceManager::GetResourcePackedLocalPath(assetName);
    std::string bytes = engine::ReadFileBytes(path);  // a missing file raises to the caller
    auto reader =
        std::make_shared<script::BinaryReader>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    engine::Log::Info("FileStream Read " + path + " !!");
    if (callback.Call(reader) == script::ECallStatus::Failed)
        engine::Log::Error("FileStream Read " + path + " Fail !! (the script error above)");
    reader->Close();
}

void AssetRequestService::LoadLocalResource(const std::string& assetName, const std::string& lockName,
                                            const MvResourceLoadCallback& callback,
                                            const std::vector<std::any>& args) {
    std::vector<std::string> chain;
    // An empty function becomes a null pointer, so LoadLocal needs only one test for having no
    // callback.
    LoadLocal(assetName, lockName, callback ? &callback : nullptr, args, chain);
}

void AssetRequestService::LoadLocalAsset(const std::string& assetName, const std::string& lockName,
                                         script::FunctionRef callback, script::ValueList args) {
    if (assetName.empty()) return;
    // Left empty when the script gave no function; the bundle is then still loaded and kept, but
    // nobody is called.
    MvResourceLoadCallback call;
    if (callback) {
        call = [callback, args](const std::string& name, const std::shared_ptr<engine::Asset>& asset,
                                const std::vector<std::any>&) { callback.Call(name, asset, args); };
    }
    LoadLocalResource(assetName, lockName, call);
}

void AssetRequestService::LoadLocalData(const std::string& assetName, const std::string& lockName,
                                        script::FunctionRef callback) {
    if (assetName.empty()) return;
    LoadLocalResource(assetName, lockName,
                      [callback](const std::string& name, const std::shared_ptr<engine::Asset>& asset,
                                 const std::vector<std::any>&) { ReadData(name, asset, callback); });
}

// Loads a bundle and, depth first, the bundles it depends on, all before returning. chain holds
// the bundles on the current path of the recursion. Dependencies are loaded with a null callback,
// so only the outermost call reports to the caller. When the name has no record, a built-in asset
// can stand in; a missing bundle file ends the load without a callback.
void AssetRequestService::LoadLocal(const std::string& assetName, const std::string& lockName,
                                    const MvResourceLoadCallback* callback, const std::vector<std::any>& args,
                                    std::vector<std::string>& chain) {
    auto call = [&](const std::shared_ptr<engine::Asset>& asset) {
        try {
            (*callback)(assetName, asset, args);
        } catch (const std::exception& e) {
            engine::Log::Error("Load " + Quoted(assetName) + " Fail !! Callback Exception : " + e.what());
        }
    };
    std::optional<AssetBundleRecord> record = catalog_ ? catalog_(assetName) : FindInInstalledList(assetName);
    if (!record) {
        std::shared_ptr<engine::Asset> builtIn = builtIns_ ? builtIns_(assetName) : nullptr;
        // call dereferences callback, so it may be used only after this kind of test.
        if (builtIn && callback) {
            call(builtIn);
        } else {
            engine::Log::Error("LoadLocalResource " + assetName + " not exist !! ");
        }
        return;
    }
    const std::string path = MvResourceManager::GetResourceLocalPath(record->name + ".abpak");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        engine::Log::Error("StreamLoadData Data " + Quoted(assetName) + " Fail !! Asset Error : " + path);
        return;
    }
    engine::Log::Info("Load " + Quoted(path) + " ");
    chain.push_back(record->name);
    for (const auto& dependency : record->dependencies) {
        // A bundle gets its entry here only after its dependencies are done, so this test cannot
        // stop a cycle; the chain below does. If A needs B and B needs A, the chain is A, B when A
        // comes up again, and the log shows "A -> B -> A".
        if (bundleRequests_.count(dependency)) continue;
        if (std::find(chain.begin(), chain.end(), dependency) != chain.end()) {
            std::string cycle;
            for (const auto& c : chain) cycle += c + " -> ";
            engine::Log::Error("StreamLoadData Data " + Quoted(assetName) +
                               " Fail !! Asset Error : dependency cycle " + cycle + dependency);
            chain.pop_back();
            return;
        }
        LoadLocal(dependency, lockName, nullptr, {}, chain);
    }
    // Removed once its dependencies are done, so a bundle reached by two separate branches is not
    // taken for a cycle.
    chain.pop_back();
    auto& entry = bundleRequests_[record->name];
    if (!entry) {
        entry = std::make_shared<AssetRequestInfo>();
        entry->assetName = assetName;
        entry->lockName = lockName;
    }
    // An entry that already holds its bundle is reused, so a second asset from the same bundle
    // does not open the file again.
    if (!entry->assetBundle) {
        std::string error;
        entry->assetBundle = engine::AssetStore::Instance().LoadBundle(path, error);
        if (!entry->assetBundle)
            engine::Log::Error("StreamLoadData Data " + Quoted(assetName) +
                               " Fail !! Asset Error : " + error);
    }
    // The entry is shared by all assets loaded from this bundle. Without the reset, a failed open
    // or lookup could hand out the asset of an earlier call.
    entry->resource = nullptr;
    if (entry->assetBundle) {
        std::string error;
        entry->resource = entry->assetBundle->LoadAsset(assetName, error);
        if (!error.empty())
            engine::Log::Error("StreamLoadData Data " + Quoted(assetName) +
                               " Fail !! Asset Error : " + error);
    }
    // Also lets go any LoadTask that is waiting for this entry to leave the Loading state.
    entry->state = ELoadState::Loaded;
    // Called even when the resource is null, so a local callback must cope with a missing asset.
    // Queued handlers differ: Deliver does not call them without one.
    if (callback) call(entry->resource);
}

// Only records the name. The bundles go in Update, once no asset requests are pending.
void AssetRequestService::Unload(const std::string& lockName) {
    unloadRequests_.insert(lockName);
}

// Runs once per frame through the hook. It first moves each asset request on by its state, then,
// if none are left, releases bundles.
void AssetRequestService::Update() {
    if (!assetRequests_.empty()) {
        // Works on a copy of the names because handlers run inside the loop and may queue new
        // requests, which would disturb an iteration over the map itself.
        std::vector<std::string> names;
        names.reserve(assetRequests_.size());
        for (const auto& [name, request] : assetRequests_) names.push_back(name);
        for (const auto& name : names) {
            auto it = assetRequests_.find(name);
            if (it == assetRequests_.end()) continue;
            // Keeps the entry alive after it is erased from the map below, while its handlers are
            // still being called.
            std::shared_ptr<AssetRequestInfo> request = it->second;
            switch (request->state) {
                case ELoadState::New:
                    request->state = ELoadState::Loading;
                    Routines::Start(
                        LoadTask(name, request->lockName, false, {}, std::make_shared<bool>(false)));
                    break;
                case ELoadState::Loading:
                    break;
                case ELoadState::Loaded:
                    // Erased before delivery, so a handler that asks for the same asset again gets
                    // a fresh entry instead of adding to the handler list being walked.
                    assetRequests_.erase(name);
                    Deliver(name, *request);
                    break;
                // The bundle search found nothing, so a built-in asset gets a chance. Failing
                // that, Deliver runs with no resource and only the dropped callbacks hear of it.
                case ELoadState::NotFound: {
                    assetRequests_.erase(name);
                    std::shared_ptr<engine::Asset> builtIn = builtIns_ ? builtIns_(name) : nullptr;
                    if (builtIn) {
                        request->resource = std::move(builtIn);
                        Deliver(name, *request);
                    } else {
                        engine::Log::Error("Load " + Quoted(name) + " Fail !! Asset Not Found In Bundle.");
                        Deliver(name, *request);
                    }
                    break;
                }
            }
        }
    }
    // Waiting until no request is pending keeps a bundle from being unloaded while a task still
    // needs it.
    if (assetRequests_.empty() && !bundleRequests_.empty()) {
        std::vector<std::string> names;
        for (const auto& [name, entry] : bundleRequests_) names.push_back(name);
        for (const auto& name : names) {
            auto it = bundleRequests_.find(name);
            if (it == bundleRequests_.end()) continue;
            const std::string& lock = it->second->lockName;
            // An entry without a lock name goes at the first idle frame. One locked as "ui" stays
            // until Unload("ui") has been called.
            if (!lock.empty() && !unloadRequests_.count(lock)) continue;
            // Released without its objects: assets already handed out stay valid.
            if (it->second->assetBundle) it->second->assetBundle->Unload(false);
            bundleRequests_.erase(it);
        }
        // Each unload applies to one sweep; left in place, the name would also release bundles
        // loaded later under the same lock.
        unloadRequests_.clear();
    }
}

// Reports a finished request to everyone waiting on it. With no resource, the handlers are skipped
// and only the dropped callbacks run.
void AssetRequestService::Deliver(const std::string& name, AssetRequestInfo& request) {
    if (!request.resource) {
        for (const auto& h : request.handlers)
            if (h.dropped) h.dropped();
        return;
    }
    for (const auto& h : request.handlers) {
        if (!h.handler) continue;
        // Caught per handler, so one that throws does not keep the others from getting the asset.
        try {
            h.handler(name, request.resource, h.args);
        } catch (const std::exception& e) {
            engine::Log::Error("Load " + Quoted(name) + " Fail !! Callback Exception : " + e.what());
        }
    }
}

// Coroutine that loads one asset, or one dependency bundle when isDependency is set. The
// parameters are taken by value because they must outlive the call across every yield. failed is
// shared by the whole dependency tree, so a failure deep down reaches the root task.
engine::Enumerator AssetRequestService::LoadTask(std::string name, std::string lockName, bool isDependency,
                                                 std::vector<std::string> chain,
                                                 std::shared_ptr<bool> failed) {
    std::optional<AssetBundleRecord> record = catalog_ ? catalog_(name) : FindInInstalledList(name);
    if (!record) {
        if (!isDependency) {
            // The entry is looked up again each time a result is written, since the task holds no
            // claim on it and it may be gone.
            if (auto it = assetRequests_.find(name); it != assetRequests_.end())
                it->second->state = ELoadState::NotFound;
        } else {
            engine::Log::Error("Load " + Quoted(name) +
                               " Fail !! WebFetch Error : no such bundle in the list");
            *failed = true;
        }
        co_return;
    }
    co_yield nullptr;

    chain.push_back(record->name);
    for (const auto& dependency : record->dependencies) {
        if (bundleRequests_.count(dependency)) continue;
        if (std::find(chain.begin(), chain.end(), dependency) != chain.end()) {
            // Followed, it would never end; the whole load fails instead.
            std::string path;
            for (const auto& c : chain) path += c + " -> ";
            engine::Log::Error("Load " + Quoted(name) + " Fail !! WebFetch Error : dependency cycle " + path +
                               dependency);
            *failed = true;
            break;
        }
        // The nested task gets its own copy of chain, so siblings do not see each other's bundles.
        // If B and C both need D, that is not a cycle. The flag is read after the nested task has
        // finished.
        co_yield LoadTask(dependency, lockName, true, chain, failed);
        if (*failed) break;
    }
    if (*failed && !isDependency) {
        // Loaded without a resource makes Update drop the handlers. NotFound would make it try the
        // built-in assets instead.
        if (auto it = assetRequests_.find(name); it != assetRequests_.end())
            it->second->state = ELoadState::Loaded;
        co_return;
    }
    if (*failed) co_return;

    auto& slot = bundleRequests_[record->name];
    if (!slot) {
        slot = std::make_shared<AssetRequestInfo>();
        slot->assetName = name;
        slot->lockName = lockName;
    }
    // Holds the entry itself, so the bundle's state can still be read after a yield even if the
    // map has changed.
    std::shared_ptr<AssetRequestInfo> bundle = slot;
    // Another task is already fetching this bundle. When two assets of one bundle are requested
    // together, the first task loads it and the second waits here a step at a time.
    if (bundle->state == ELoadState::Loading) {
        while (bundle->state != ELoadState::Loaded) co_yield nullptr;
    } else if (bundle->state == ELoadState::New) {
        bundle->state = ELoadState::Loading;
        const std::string url = locator_ ? locator_(record->name) : std::string();
        engine::Log::Info("Load " + Quoted(name) + " From " + url);
        // An installed file, or the server's copy fetched and decoded in memory, never saved.
        auto create = engine::AssetStore::Instance().RequestBundle(url);
        co_yield create;
        bundle->assetBundle = create->assetBundle();
        const std::string error = create->error();
        // Set on failure as well, otherwise tasks waiting on this bundle would never go on. They
        // tell failure by the null assetBundle.
        bundle->state = ELoadState::Loaded;
        if (!bundle->assetBundle) {
            engine::Log::Error("Load " + Quoted(name) + " Fail !! WebFetch Error : " + error);
        } else if (isDependency) {
            // A dependency has no single asset to fetch, so all its assets are loaded before the
            // bundle that needs them continues.
            auto all = bundle->assetBundle->LoadAllAssetsAsync();
            co_yield all;
        }
    }
    if (isDependency) co_return;

    auto it = assetRequests_.find(name);
    if (it == assetRequests_.end()) co_return;
    std::shared_ptr<AssetRequestInfo> request = it->second;
    // The bundle could not be had, so the request ends without a resource and without a built-in
    // fallback.
    if (!bundle->assetBundle) {
        request->state = ELoadState::Loaded;
        co_return;
    }
    auto load = bundle->assetBundle->LoadAssetAsync(name);
    co_yield load;
    if (load->asset()) {
        request->resource = load->asset();
        request->state = ELoadState::Loaded;
    } else {
        if (!load->error().empty())
            engine::Log::Error("Load " + Quoted(name) + " Fail !! Asset Error : " + load->error());
        // The bundle loaded but did not yield the asset, so Update goes on to look among the
        // built-ins.
        request->state = ELoadState::NotFound;
    }
}

}  // namespace rf
