#pragma once
// The asynchronous load of a bundle's table; assetBundle() is the bundle once done (null on error).
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/assets/AssetOperation.h"

namespace rf::engine {

class AssetBundle;

class AssetBundleCreateRequest : public AssetOperation {
  public:
    using Opener = std::function<std::shared_ptr<AssetBundle>(std::string& error)>;
    explicit AssetBundleCreateRequest(Opener opener) : opener_(std::move(opener)) {}

    const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }
    bool Advance(std::uint64_t& budget) override;

  private:
    Opener opener_;
    std::shared_ptr<AssetBundle> bundle_;
};

}  // namespace rf::engine
