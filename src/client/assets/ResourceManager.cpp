/*
 * Loads templates out of bundles, with one request list per bundle path, and counts references to
 * the loaded bundles. The LoadTemplate overloads end in Queue, which resolves the name and either
 * joins the running pass for that path or starts OnLoadAsset. The pass loads the bundle through
 * OnLoadAssetBundle, then serves the requests in order and erases the list. An entry in
 * m_LoadRequests therefore marks a path as busy, and an unload leaves such a bundle in memory.
 */
#include "client/assets/ResourceManager.h"

#include <algorithm>
#include <cctype>

#include "engine/Log.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/PrefabAsset.h"

namespace rf {

void ResourceManager::Initialize(const std::string&, const std::function<void()>& initOK) {
    if (initOK) initOK();
}

// "UI/Login" becomes "ui/login.abpak" and is returned without a look at the manifest, because it
// names a folder. "Login" becomes "login.abpak" and is matched against the last part of each
// manifest path, where the first match wins.
std::optional<std::string> ResourceManager::GetRealAssetPath(const std::string& abName) const {
    if (abName == STREAMING_ASSETS) return abName;
    std::string name = abName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!name.ends_with(BUNDLE_EXTENSION)) name += BUNDLE_EXTENSION;
    if (name.find('/') != std::string::npos) return name;
    for (const auto& path : manifest_.bundles) {
        // For a path without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the
        // whole path is compared.
        if (path.substr(path.find_last_of('/') + 1) == name) return path;
    }
    engine::Log::Error("GetRealAssetPath Error:>>" + name);
    return std::nullopt;
}

// Returns null for a loaded bundle too while one of its recorded dependencies is missing. The
// pointer is good only until that entry is erased, so the routines ask again after each
// suspension.
ResourceManager::AssetBundleInfo* ResourceManager::GetLoadedAssetBundle(const std::string& abName) {
    auto it = m_LoadedAssetBundles.find(abName);
    if (it == m_LoadedAssetBundles.end()) return nullptr;
    if (auto deps = m_Dependencies.find(abName); deps != m_Dependencies.end()) {
        for (const auto& dependency : deps->second)
            if (!m_LoadedAssetBundles.count(dependency)) return nullptr;
    }
    return &it->second;
}

void ResourceManager::LoadTemplate(const std::string& abName, const std::string& assetName,
                                   HostCallback func) {
    LoadTemplate(abName, std::vector<std::string>{assetName}, std::move(func));
}

void ResourceManager::LoadTemplate(const std::string& abName, std::vector<std::string> assetNames,
                                   HostCallback func) {
    Queue(abName, {TEMPLATE_TYPE, std::move(assetNames), {}, std::move(func)});
}

void ResourceManager::LoadTemplate(const std::string& abName, std::vector<std::string> assetNames,
                                   script::FunctionRef func) {
    Queue(abName, {TEMPLATE_TYPE, std::move(assetNames), std::move(func), nullptr});
}

// A name that does not resolve drops the request, and its callback is not called.
void ResourceManager::Queue(const std::string& abName, LoadAssetRequest request) {
    std::optional<std::string> path = GetRealAssetPath(abName);
    if (!path) return;
    if (auto it = m_LoadRequests.find(*path); it != m_LoadRequests.end()) {
        it->second.push_back(std::move(request));  // the running pass serves it
        return;
    }
    // The request must be listed before the pass runs, since a pass that finds no list ends at
    // once.
    m_LoadRequests[*path].push_back(std::move(request));
    StartCoroutine(OnLoadAsset(*path));
}

// The name is taken by value because the coroutine outlives the caller's string; a reference would
// dangle after the first suspension.
engine::Enumerator ResourceManager::OnLoadAsset(std::string abName) {
    if (!GetLoadedAssetBundle(abName)) {
        co_yield OnLoadAssetBundle(abName, {});
        // A bundle load hands back no result, so success is read from the table. On failure the
        // waiting requests are erased without their callbacks being called.
        if (!GetLoadedAssetBundle(abName)) {
            m_LoadRequests.erase(abName);
            engine::Log::Error("OnLoadAsset--->>>" + abName);
            co_return;
        }
    }
    // Requests appended while the pass runs are served by it: the list's length is read each time.
    for (std::size_t i = 0;; ++i) {
        auto list = m_LoadRequests.find(abName);
        if (list == m_LoadRequests.end() || i >= list->second.size()) break;
        // Copied because Queue may append to the list while this routine is suspended, which can
        // move the requests in memory.
        std::vector<std::string> names = list->second[i].assetNames;
        std::vector<std::shared_ptr<engine::Asset>> results;
        for (const auto& name : names) {
            AssetBundleInfo* info = GetLoadedAssetBundle(abName);
            if (!info || !info->m_AssetBundle || info->m_AssetBundle->IsUnloaded()) {
                // A null keeps the results in step with the names, one entry for each.
                results.push_back(nullptr);
                continue;
            }
            auto load = info->m_AssetBundle->LoadAssetAsync(name);
            co_yield load;
            // A template is a scene object tree; anything else of that name is not what was asked for.
            results.push_back(std::dynamic_pointer_cast<engine::PrefabAsset>(load->asset()) ? load->asset()
                                                                                            : nullptr);
        }
        // Looked up again, since the list may have changed during the loads above.
        list = m_LoadRequests.find(abName);
        if (list == m_LoadRequests.end() || i >= list->second.size()) break;
        LoadAssetRequest& request = list->second[i];
        // The callbacks are moved out before they run: one that asks for another template of this
        // bundle appends to the same list and could invalidate the request reference. This pass
        // then serves the new request too.
        HostCallback host = std::move(request.sharpFunc);
        request.sharpFunc = nullptr;
        script::FunctionRef lua = std::move(request.luaFunc);
        request.luaFunc = {};
        if (host) host(results);
        if (lua) lua.Call(results);
        // One reference per request, however many names it held. The lookup is repeated because a
        // callback may have unloaded the bundle.
        if (AssetBundleInfo* info = GetLoadedAssetBundle(abName)) ++info->m_ReferencedCount;
    }
    m_LoadRequests.erase(abName);
}

// The chain lists the bundles on the way down to this one, copied for each branch. If a needs b, b
// needs c and c needs b, the load of c has the chain a, b, c, finds b in it and does not follow
// it.
engine::Enumerator ResourceManager::OnLoadAssetBundle(std::string abName, std::vector<std::string> chain) {
    const std::string url = m_BaseDownloadingURL + abName;
    chain.push_back(abName);
    if (auto deps = manifest_.dependencies.find(abName);
        deps != manifest_.dependencies.end() && !deps->second.empty()) {
        // Recorded before the dependencies load, so GetLoadedAssetBundle withholds this bundle
        // until they are all in.
        m_Dependencies[abName] = deps->second;
        for (const auto& dependency : deps->second) {
            if (auto loaded = m_LoadedAssetBundles.find(dependency); loaded != m_LoadedAssetBundles.end()) {
                ++loaded->second.m_ReferencedCount;
            } else if (m_LoadRequests.count(dependency)) {
                continue;
            } else if (std::find(chain.begin(), chain.end(), dependency) != chain.end()) {
                // A manifest whose dependencies go round: followed, it would never end.
                engine::Log::Error("OnLoadAssetBundle--->>> dependency cycle at " + dependency);
            } else {
                co_yield OnLoadAssetBundle(dependency, chain);
            }
        }
    }
    auto create = engine::AssetStore::Instance().RequestBundle(url);
    co_yield create;
    if (!create->error().empty()) {
        engine::Log::Error("OnLoadAssetBundle--->>>" + url + " : " + create->error());
        co_return;
    }
    // The count starts at 0; OnLoadAsset raises it as it serves requests.
    if (create->assetBundle()) m_LoadedAssetBundles[abName] = {create->assetBundle(), 0};
}

void ResourceManager::UnloadAssetBundle(const std::string& abName, bool isThorough) {
    std::optional<std::string> path = GetRealAssetPath(abName);
    if (!path) return;
    engine::Log::Info(std::to_string(m_LoadedAssetBundles.size()) +
                      " assetbundle(s) in memory before unloading " + *path);
    // The bundle goes before its dependencies: once one of those is out, GetLoadedAssetBundle
    // answers null for the bundle and it could not be unloaded here.
    UnloadAssetBundleInternal(*path, isThorough);
    if (auto deps = m_Dependencies.find(*path); deps != m_Dependencies.end()) {
        std::vector<std::string> dependencies = deps->second;
        for (const auto& dependency : dependencies) UnloadAssetBundleInternal(dependency, isThorough);
        m_Dependencies.erase(*path);
    }
    engine::Log::Info(std::to_string(m_LoadedAssetBundles.size()) +
                      " assetbundle(s) in memory after unloading " + *path);
}

void ResourceManager::UnloadAssetBundleInternal(const std::string& abName, bool isThorough) {
    AssetBundleInfo* info = GetLoadedAssetBundle(abName);
    if (!info) return;
    // A bundle that served two requests has a count of 2: the first unload lowers it to 1 and
    // keeps it, the second reaches 0 and releases it, unless requests are still listed for it.
    if (--info->m_ReferencedCount > 0 || m_LoadRequests.count(abName)) return;
    if (info->m_AssetBundle) info->m_AssetBundle->Unload(isThorough);
    m_LoadedAssetBundles.erase(abName);
    engine::Log::Info(abName + " has been unloaded successfully");
}

}  // namespace rf
