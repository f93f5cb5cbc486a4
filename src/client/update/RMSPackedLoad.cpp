/*
 * Fetches compressed files, unpacks them and records each installed file in the local copy of its
 * list. A request goes from Download through DownloadTask to Drepress, and from there to
 * UnpackTask, with packedDownloadDone starting the tasks as it is polled. The tasks report back
 * through the shared counters and errorMsg. Each carries the generation it was started under and
 * stops after a pause if the queue has moved on to another.
 */
#include "client/update/RMSPackedLoad.h"

#include <algorithm>
#include <filesystem>

#include "client/bridge/Routines.h"
#include "client/bridge/Util.h"
#include "client/context/ClientContext.h"
#include "client/formats/CompressManager.h"
#include "client/update/MvResourceManager.h"
#include "core/formats/Md5Text.h"
#include "core/formats/PackList.h"
#include "engine/AtomicFile.h"
#include "engine/WebRequest.h"

namespace rf {

namespace fs = std::filesystem;

RMSPackedLoad& RMSPackedLoad::Instance() {
    return ClientContext::Current().Get<RMSPackedLoad>();
}

void RMSPackedLoad::Download(PackedResourceInfo info, std::string url) {
    totalDownloadSize += info.size;
    auto request = std::make_shared<PackedRequestState>();
    request->info = std::move(info);
    request->url = std::move(url);
    downloadList_.push_back(std::move(request));
}

void RMSPackedLoad::Drepress(PackedResourceInfo info) {
    ++totalDecompressCount;
    decompressQueue_.push_back(std::move(info));
}

// A check that found nothing to fetch leaves the total at 0, so checkImageDone tells that case
// apart from a check still under way.
bool RMSPackedLoad::downloadDone() const {
    if (totalDownloadSize > 0 && downloadList_.empty() && !decompressRunning_) return true;
    return MvResourceManager::checkImageDone && totalDownloadSize == 0 && downloadList_.empty();
}

void RMSPackedLoad::PackedDataReset() {
    Clear();
}

// True covers failure as well as success, so the result alone does not say that the files arrived.
bool RMSPackedLoad::packedDownloadDone() {
    if (Idle()) {
        PackedDataReset();
        return true;
    }
    if (EndOnError()) return true;
    StartNext(
        [this](const std::shared_ptr<PackedRequestState>& request) {
            Util::Log("Download Start : " + request->url);
            Routines::Start(DownloadTask(request, generation_));
        },
        [this](PackedResourceInfo info) { Routines::Start(UnpackTask(std::move(info), generation_)); });
    return false;
}

engine::Enumerator RMSPackedLoad::DownloadTask(std::shared_ptr<PackedRequestState> request,
                                               std::uint64_t generation) {
    Util::Log("Start Download : " + request->url);
    preloadedSize += request->info.size;
    auto web = engine::WebRequest::Get(request->url);
    co_yield web->Send();
    if (generation != generation_) co_return;
    if (!web->error().empty()) {
        // The request stays in downloadList_ and curWebRequestCount is not lowered, so the failed
        // item does not pass for a finished one.
        errorMsg = web->error();
        co_return;
    }
    try {
        fs::create_directories(fs::path(request->info.loadSavePath).parent_path());
        engine::WriteFileAtomic(request->info.loadSavePath, web->body());
    } catch (const std::exception& e) {
        // The queue reports a failed write as a full disk, which asks the user to check the storage.
        errorMsg = std::string("Disk full: ") + e.what();
        co_return;
    }
    // preloadedSize grew when the transfer started; the shown count catches up once the file is
    // written. Sizes 100 and 50 take it to 100, then 150, and it never steps back here.
    if (downloadedSize < preloadedSize) downloadedSize = preloadedSize;
    co_yield nullptr;
    // The queue may have been reset during the pause, and the list and counters below would then
    // belong to a newer run.
    if (generation != generation_) co_return;
    web->Dispose();
    std::erase(downloadList_, request);
    Drepress(request->info);
    --curWebRequestCount;
}

engine::Enumerator RMSPackedLoad::UnpackTask(PackedResourceInfo info, std::uint64_t generation) {
    std::string bytes;
    try {
        bytes = engine::ReadFileBytes(info.loadSavePath);
    } catch (const std::exception&) {
        errorMsg = "Disk full";
        co_return;
    }
    // The span only views bytes, so the buffer must stay untouched until DecompressCheck has
    // returned.
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!CompressManager::DecompressCheck(data, info.depressSavePath)) {
        errorMsg = "Disk full";
        co_return;
    }
    bytes.clear();
    bytes.shrink_to_fit();
    co_yield nullptr;
    if (generation != generation_) co_return;
    Util::Log("Decompress Done : " + info.depressSavePath);
    std::error_code error;
    // The error code is ignored: a leftover download does not undo a finished unpack.
    fs::remove(info.loadSavePath, error);
    try {
        // The hash is taken from the installed file, not the download. The "name|md5" line is
        // written after the file is in place, so the list does not claim a file whose unpack
        // failed.
        std::string md5 = core::Md5Text::OfFile(info.depressSavePath);
        engine::AppendLine(MvResourceManager::GetTrimmedLocalPath(info.txtName), info.fileName + "|" + md5);
    } catch (const std::exception& e) {
        errorMsg = std::string("Disk full: ") + e.what();
        co_return;
    }
    ++decompressedCount;
    Util::ClearMemory();
    // Cleared last, once the list line is written, so that the next unpack does not overlap this
    // one.
    decompressRunning_ = false;
}

}  // namespace rf
