#pragma once
// An asset-store operation that finishes over frames: the store advances it in its per-frame poll
// within a byte budget shared by every pending operation. A routine yields it like any other
// AsyncOperation.
#include <cstdint>
#include <string>

#include "engine/Enumerator.h"

namespace rf::engine {

class AssetOperation : public AsyncOperation {
  public:
    bool IsDone() const override { return done_; }
    // Empty when it succeeded (an asset that is not in its bundle is no error: the result is null).
    const std::string& error() const { return error_; }

    // Does some of the work, taking what it read from budget; true once finished. The store calls it
    // until then, at least once per poll even with the budget spent, so every operation moves.
    virtual bool Advance(std::uint64_t& budget) = 0;

  protected:
    void Finish(std::string error = {}) {
        error_ = std::move(error);
        done_ = true;
    }

  private:
    bool done_ = false;
    std::string error_;
};

}  // namespace rf::engine
