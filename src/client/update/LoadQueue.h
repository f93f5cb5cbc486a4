#pragma once
// What the two download queues (RMSPackedLoad, RMSWebLoad) share: the requests waiting for their
// download, the downloaded ones waiting for their unpack, one of each running at a time and possibly
// overlapping, the byte counters the scripts show as progress, and the generation that stops the tasks
// of an emptied queue. Request is a listed download (with its `started` flag), Unpack what waits for an
// unpack, Size the byte counters' type.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/bridge/Util.h"
#include "client/update/MvResourceManager.h"

namespace rf {

template <typename Request, typename Unpack, typename Size>
class LoadQueue {
  public:
    static constexpr int Max_PreLoadAddSize = 113664;

    Size downloadedSize = 0;
    Size preloadedSize = 0;
    Size totalDownloadSize = 0;
    int decompressedCount = 0;
    int totalDecompressCount = 0;
    int curWebRequestCount = 0;
    std::string errorMsg;

  protected:
    // Nothing listed, nothing waiting for or in an unpack.
    bool Idle() const { return downloadList_.empty() && decompressQueue_.empty() && !decompressRunning_; }

    // Empties the queue and zeroes its counters; the tasks of what it held stop at their next wait.
    void Clear() {
        downloadList_.clear();
        decompressQueue_.clear();
        decompressRunning_ = false;
        downloadedSize = preloadedSize = totalDownloadSize = 0;
        decompressedCount = totalDecompressCount = curWebRequestCount = 0;
        ++generation_;
    }

    // A failed download or write ends the queue: the message is logged and gives the update its error
    // state. True when it did.
    bool EndOnError() {
        if (errorMsg.empty()) return false;
        Util::LogError(errorMsg);
        MvResourceManager::SetState(MvResourceManager::GetErrorState(errorMsg));
        Clear();
        return true;
    }

    // The pump's starts: with no download in flight, the first listed request not yet started goes to
    // startDownload; with no unpack running, the next downloaded one to startUnpack. Then the progress
    // shown creeps towards what the started downloads announced.
    template <typename StartDownload, typename StartUnpack>
    void StartNext(StartDownload&& startDownload, StartUnpack&& startUnpack) {
        if (!downloadList_.empty() && curWebRequestCount == 0) {
            auto it =
                std::find_if(downloadList_.begin(), downloadList_.end(), [](auto& r) { return !r->started; });
            if (it != downloadList_.end()) {
                (*it)->started = true;
                ++curWebRequestCount;
                startDownload(*it);
            }
        }
        if (!decompressRunning_ && !decompressQueue_.empty()) {
            Unpack next = std::move(decompressQueue_.front());
            decompressQueue_.pop_front();
            decompressRunning_ = true;
            startUnpack(std::move(next));
        }
        if (downloadedSize < preloadedSize)
            downloadedSize = std::min<Size>(downloadedSize + Max_PreLoadAddSize, preloadedSize);
    }

    std::vector<std::shared_ptr<Request>> downloadList_;
    std::deque<Unpack> decompressQueue_;
    bool decompressRunning_ = false;
    // A reset stops the tasks of the queue it emptied: each checks its generation after every wait.
    std::uint64_t generation_ = 0;
};

}  // namespace rf
