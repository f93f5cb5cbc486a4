#pragma once
// The packed download queue of the image-pack update: one ".lz4" download and one decompression at a
// time, possibly overlapping, with the byte counters the scripts show as progress.
#include <cstdint>
#include <memory>
#include <string>

#include "client/update/LoadQueue.h"
#include "engine/Enumerator.h"

namespace rf {

struct PackedResourceInfo {
    std::string txtName;          // the list it came from ("Jma.dat")
    std::string fileName;         // the member's name in the list
    std::string depressSavePath;  // the installed file
    std::string loadSavePath;     // the downloaded ".lz4" file
    std::int32_t size = 0;        // size of the ".lz4" file
};

struct PackedRequestState {
    PackedResourceInfo info;
    std::string url;
    bool started = false;
};

class RMSPackedLoad : public LoadQueue<PackedRequestState, PackedResourceInfo, std::int64_t> {
  public:
    static constexpr int Max_WebRequestCount = 1;

    // The run's one queue, kept in the client's context.
    static RMSPackedLoad& Instance();

    void Download(PackedResourceInfo info, std::string url);
    void Drepress(PackedResourceInfo info);
    // The pump, polled once per frame: true when the queue has finished or failed.
    bool packedDownloadDone();
    bool downloadDone() const;
    void PackedDataReset();

  private:
    engine::Enumerator DownloadTask(std::shared_ptr<PackedRequestState> request, std::uint64_t generation);
    engine::Enumerator UnpackTask(PackedResourceInfo info, std::uint64_t generation);
};

}  // namespace rf
