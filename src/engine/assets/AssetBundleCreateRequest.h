#pragma once
// The asynchronous load of a bundle's table; assetBundle() is the bundle once done (null on error).
// A request may first wait for its bytes (a bundle fetched from a server): the opener runs at the
// first poll after the wait reports ready.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/AssetOperation.h"

namespace rf::engine {

class AssetBundle;

class AssetBundleCreateRequest : public AssetOperation {
  public:
    using Opener = std::function<std::shared_ptr<AssetBundle>(std::string& error)>;
    using Ready = std::function<bool()>;
    explicit AssetBundleCreateRequest(Opener opener, Ready ready = nullptr)
        : opener_(std::move(opener)), ready_(std::move(ready)) {}

    const std::shared_ptr<AssetBundle>& assetBundle() const { return bundle_; }
    bool Advance(std::uint64_t& budget) override;

  private:
    Opener opener_;
    Ready ready_;
    std::shared_ptr<AssetBundle> bundle_;
};

}  // namespace rf::engine
