/*
 * Loads one named asset in a single step, or a bundle's assets in table order over as many polls
 * as the budget requires. Advance first checks that the bundle was not unloaded since the last
 * poll; next_ carries the position from call to call and feeds Progress. In a load-all a failed
 * asset is skipped, and the first error is reported at the end.
 */
#include "engine/assets/AssetBundleRequest.h"

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"

namespace rf::engine {

AssetBundleRequest::AssetBundleRequest(std::shared_ptr<AssetBundle> bundle, std::string name)
    : bundle_(std::move(bundle)), name_(std::move(name)) {}

AssetBundleRequest::AssetBundleRequest(std::shared_ptr<AssetBundle> bundle)
    : bundle_(std::move(bundle)), allAssets_(true) {}

float AssetBundleRequest::Progress() const {
    if (IsDone()) return 1.0f;
    if (!allAssets_ || bundle_->table().assets.empty()) return 0.0f;
    return static_cast<float>(next_) / static_cast<float>(bundle_->table().assets.size());
}

bool AssetBundleRequest::Advance(std::uint64_t& budget) {
    if (bundle_->IsUnloaded()) {
        Finish("the bundle " + bundle_->name() + " was unloaded before its load finished");
        return true;
    }
    auto spend = [&budget](std::uint64_t read) { budget -= std::min(budget, read); };
    if (!allAssets_) {
        const core::BundleEntry* entry = bundle_->table().Find(name_);
        if (!entry) {
            Finish();
            return true;
        }
        std::uint64_t read = 0;
        try {
            // The entry points into the table's own array, so its distance from the start is its
            // index: the third entry gives 2.
            asset_ =
                bundle_->Materialize(static_cast<std::size_t>(entry - bundle_->table().assets.data()), read);
        } catch (const std::exception& e) {
            Finish(e.what());
            return true;
        }
        spend(read);
        Finish();
        return true;
    }
    // One asset at least, then as many as the frame's budget allows.
    const auto& entries = bundle_->table().assets;
    do {
        // Lets an empty table finish at once, with no assets and no error.
        if (next_ == entries.size()) break;
        std::uint64_t read = 0;
        try {
            all_.push_back(bundle_->Materialize(next_, read));
        } catch (const std::exception& e) {
            if (firstError_.empty()) firstError_ = e.what();
        }
        ++next_;
        spend(read);
    } while (budget > 0);
    if (next_ < entries.size()) return false;
    if (!all_.empty()) asset_ = all_.front();
    Finish(firstError_);
    return true;
}

}  // namespace rf::engine
