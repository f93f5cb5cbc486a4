#pragma once
// The download queue of base packages and asset bundles: one download and one unpack at a time,
// possibly overlapping, with the byte counters the scripts show as progress. A package is unpacked as a
// ZPack archive into the persistent data folder, a bundle decoded from its LZ4 stream into its installed
// ".abpak".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/update/LoadQueue.h"
#include "core/formats/BundleList.h"
#include "engine/Enumerator.h"

namespace rf {

struct RequestState {
    core::BundleInfo bundleInfo;
    std::string loadPath;  // the URL
    std::string savePath;  // the downloaded file, removed once unpacked
    bool isPackage = false;
    bool started = false;
    // Runs after the unpack with the record; it may throw (a list that cannot be written).
    std::function<void(const core::BundleInfo&)> callback;
};

class RMSWebLoad : public LoadQueue<RequestState, std::shared_ptr<RequestState>, std::int32_t> {
  public:
    static constexpr int LOADING_LIMIT = 1;
    using Callback = std::function<void(const core::BundleInfo&)>;

    // The run's one queue, kept in the client's context.
    static RMSWebLoad& Instance();

    void Download(core::BundleInfo bundleInfo, std::string loadPath, std::string savePath, bool isPackage,
                  Callback callback);
    // The pump, polled once per frame: true when the queue has finished or failed.
    bool done();
    bool downloadDone() const;
    void Reset();

    std::size_t downloadListSize() const { return downloadList_.size(); }

  private:
    engine::Enumerator DownloadTask(std::shared_ptr<RequestState> request, std::uint64_t generation);
    engine::Enumerator UnpackTask(std::shared_ptr<RequestState> request, std::uint64_t generation);

    // A failed unpack: its text and the state it leads to (a damaged file, or one that cannot be saved).
    std::string unpackError_;
    int unpackErrorState_ = 0;
};

}  // namespace rf
