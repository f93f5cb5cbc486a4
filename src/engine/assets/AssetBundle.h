#pragma once
// A loaded bundle: its table, read once, and the assets made from it so far. An asset is made from the
// bundle's bytes the first time it is asked for and the same object is handed out after that. Unload
// releases the bundle: with false its assets live on (cached by the store until a release pass finds
// them unheld); with true they are destroyed even where something still holds them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets/BundleTable.h"
#include "engine/Object.h"
#include "engine/assets/AssetStore.h"

namespace rf::engine {

class Asset;
class AssetBundleRequest;
class BundleSource;

class AssetBundle : public Object, public std::enable_shared_from_this<AssetBundle> {
  public:
    AssetBundle(std::string name, std::unique_ptr<BundleSource> source, core::BundleTable table,
                std::uint64_t tableBytes, std::shared_ptr<AssetStore::Shared> store);
    ~AssetBundle() override;

    const char* KindName() const override { return "AssetBundle"; }

    // The file name without its extension.
    const std::string& name() const { return name_; }
    const core::BundleTable& table() const { return table_; }
    const std::vector<std::string>& dependencies() const { return table_.dependencies; }
    std::uint64_t tableBytes() const { return tableBytes_; }
    bool Contains(std::string_view name) const { return table_.Find(name) != nullptr; }
    std::vector<std::string> GetAllAssetNames() const;

    // By path or key. Null when there is no such asset; null with error set when it does not load
    // (bytes that do not decode, a file cut since it was opened).
    std::shared_ptr<Asset> LoadAsset(std::string_view name, std::string& error);
    std::vector<std::shared_ptr<Asset>> LoadAllAssets(std::string& error);
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(std::string_view name);
    std::shared_ptr<AssetBundleRequest> LoadAllAssetsAsync();

    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return unloaded_; }
    std::size_t LoadedAssetCount() const;

    // The asset of table entry index, made on first use; bytesRead tells what it cost. Throws
    // std::runtime_error naming the asset when it does not load.
    std::shared_ptr<Asset> Materialize(std::size_t index, std::uint64_t& bytesRead);

  private:
    std::size_t IndexOf(const core::BundleEntry* entry) const {
        return static_cast<std::size_t>(entry - table_.assets.data());
    }
    std::vector<std::uint8_t> ReadBytes(const core::BundleEntry& entry, std::uint64_t& bytesRead) const;
    std::shared_ptr<Asset> Make(const core::BundleEntry& entry, std::uint64_t& bytesRead);

    std::string name_;
    std::unique_ptr<BundleSource> source_;
    core::BundleTable table_;
    std::uint64_t tableBytes_;
    std::shared_ptr<AssetStore::Shared> store_;
    std::vector<std::shared_ptr<Asset>> loaded_;  // by table index
    std::vector<bool> loading_;                   // guards an atlas or sprite that names itself
    bool unloaded_ = false;
};

}  // namespace rf::engine
