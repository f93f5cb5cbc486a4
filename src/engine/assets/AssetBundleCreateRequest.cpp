/*
 * Runs a bundle's opener once its wait, if it has one, is over, then charges the table's size to
 * the poll's budget.
 */
#include "engine/assets/AssetBundleCreateRequest.h"

#include "engine/assets/AssetBundle.h"

namespace rf::engine {

bool AssetBundleCreateRequest::Advance(std::uint64_t& budget) {
    if (ready_ && !ready_()) return false;
    ready_ = nullptr;
    std::string error;
    bundle_ = opener_(error);
    opener_ = nullptr;
    if (bundle_) {
        std::uint64_t cost = bundle_->tableBytes();
        budget -= std::min(budget, cost);
    }
    Finish(std::move(error));
    return true;
}

}  // namespace rf::engine
