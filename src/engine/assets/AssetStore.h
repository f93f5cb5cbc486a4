#pragma once
// The run's asset store: it loads installed bundles, advances their asynchronous loads once per frame
// within a byte budget, counts bundle reads and asset loads, and keeps the assets of released bundles
// cached until a release pass (UnloadUnusedAssets) frees those that nothing holds any more. One owner
// creates it for the run and destroys it at the end; bundles keep the part they share alive.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace rf::engine {

class Asset;
class AssetBundle;
class AssetBundleCreateRequest;
class AssetOperation;

class AssetStore {
  public:
    // What one frame's poll reads at most, across every pending operation (each moves at least once).
    static constexpr std::uint64_t BYTES_PER_FRAME = 32ull << 20;

    struct Counters {
        std::uint64_t bundleReads = 0;  // bundle tables read (one per bundle loaded)
        std::uint64_t assetLoads = 0;   // assets made from a bundle's bytes (cache hits not counted)
    };

    // What the store and its bundles share.
    struct Shared {
        Counters counters;
        std::vector<std::shared_ptr<AssetOperation>> pending;
        std::vector<std::weak_ptr<AssetBundle>> bundles;
        // Assets of released bundles, kept until a release pass finds nothing else holding them.
        std::vector<std::shared_ptr<Asset>> released;
    };

    // With an engine, polls at the start of its routine pass (so a load finished in this frame's poll
    // resumes its waiting routine in the same pass). The default is the running engine, if any.
    AssetStore() : AssetStore(Engine::Current()) {}
    explicit AssetStore(Engine* engine);
    AssetStore(const AssetStore&) = delete;
    AssetStore& operator=(const AssetStore&) = delete;
    ~AssetStore();

    // Opens an installed bundle and reads its table. Null with error set when the file is missing,
    // is not a bundle or its table lies.
    std::shared_ptr<AssetBundle> LoadBundle(const std::filesystem::path& path, std::string& error);
    std::shared_ptr<AssetBundle> LoadBundleFromMemory(const std::string& name,
                                                      std::vector<std::uint8_t> bytes, std::string& error);
    // The same, finished at the next poll.
    std::shared_ptr<AssetBundleCreateRequest> LoadBundleAsync(const std::filesystem::path& path);
    std::shared_ptr<AssetBundleCreateRequest> LoadBundleFromMemoryAsync(const std::string& name,
                                                                        std::vector<std::uint8_t> bytes);
    // A bundle by its address: a "file://" URL (or a plain path) is the installed file; an "https://"
    // or "http://" one is fetched with the engine's web requests, decoded from the LZ4 chunk stream
    // the server keeps it in and loaded from memory, never saved. Any other scheme fails the request.
    std::shared_ptr<AssetBundleCreateRequest> RequestBundle(const std::string& url);
    // The decoded bytes of a whole LZ4 chunk stream; throws FormatError when it is not one.
    static std::vector<std::uint8_t> DecodeChunkStream(std::span<const std::uint8_t> stream);

    // The running engine's store, listed among its services on first use.
    static AssetStore& Instance();

    void Poll();
    // What one poll reads at most (BYTES_PER_FRAME unless changed).
    void SetFrameBudget(std::uint64_t bytes) { frameBudget_ = bytes; }
    // Frees the cached assets of released bundles that nothing else holds; returns how many.
    std::size_t UnloadUnusedAssets();

    const Counters& counters() const { return shared_->counters; }
    std::vector<std::shared_ptr<AssetBundle>> LoadedBundles() const;
    std::size_t ReleasedAssetCount() const { return shared_->released.size(); }
    const std::shared_ptr<Shared>& shared() const { return shared_; }

  private:
    std::shared_ptr<Shared> shared_;
    Engine* engine_;
    std::uint64_t frameBudget_ = BYTES_PER_FRAME;
    Engine::HookId poller_ = 0;
};

}  // namespace rf::engine
