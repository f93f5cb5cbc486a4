#pragma once
// One pending asset request, or one bundle being loaded or kept loaded, with the callbacks waiting on
// it. Asset entries and bundle entries share the shape; a bundle entry also holds its bundle.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"

namespace rf {

enum class ELoadState : int { New = 0, Loading = 1, Loaded = 2, NotFound = 3 };

// (asset name, the asset or none, the args given with the request).
using MvResourceLoadCallback =
    std::function<void(const std::string& assetName, const std::shared_ptr<engine::Asset>& asset,
                       const std::vector<std::any>& args)>;

struct AssetRequestHandler {
    MvResourceLoadCallback handler;
    std::vector<std::any> args;
    // For host callers that must hear of a request that ended without an asset (whose handlers are
    // otherwise dropped without a call): the atlas manager marks itself initialized either way.
    std::function<void()> dropped;
};

struct AssetRequestInfo {
    ELoadState state = ELoadState::New;
    std::string assetName;
    std::string lockName;
    std::shared_ptr<engine::AssetBundle> assetBundle;
    std::shared_ptr<engine::Asset> resource;
    std::vector<AssetRequestHandler> handlers;
    // Set by a load task that gave up (a bundle that failed, a dependency cycle): the entry is
    // Loaded without a resource and its handlers are dropped.
    bool failed = false;
};

}  // namespace rf
