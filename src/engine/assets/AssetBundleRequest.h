#pragma once
// The asynchronous load of one asset, or of every asset, of a bundle. asset() is the asset asked for
// (null when the bundle has none of that name, or on error); allAssets() every asset of a load-all.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetOperation.h"

namespace rf::engine {

class Asset;
class AssetBundle;

class AssetBundleRequest : public AssetOperation {
  public:
    // One asset by path or key.
    AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string name);
    // Every asset, in table order.
    explicit AssetBundleRequest(std::shared_ptr<AssetBundle> bundle);

    const std::shared_ptr<Asset>& asset() const { return asset_; }
    const std::vector<std::shared_ptr<Asset>>& allAssets() const { return all_; }
    float Progress() const override;
    bool Advance(std::uint64_t& budget) override;

  private:
    std::shared_ptr<AssetBundle> bundle_;
    std::string name_;
    bool allAssets_ = false;
    std::size_t next_ = 0;
    std::shared_ptr<Asset> asset_;
    std::vector<std::shared_ptr<Asset>> all_;
    std::string firstError_;
};

}  // namespace rf::engine
