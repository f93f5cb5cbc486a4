/*
 * Downloads base packages and asset bundles, unpacks them and then runs each request's callback.
 * One shared RequestState travels the whole way: Download lists it, DownloadTask saves its file
 * and moves it to decompressQueue_, and UnpackTask installs the content. done() is the pump that
 * starts both tasks and must be polled until it returns true. Download failures travel in
 * errorMsg, unpack failures in unpackError_ with the state to set, and done() turns either into
 * the end of the queue.
 */
#include "client/update/RMSWebLoad.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "client/bridge/Routines.h"
#include "client/bridge/Util.h"
#include "client/context/ClientContext.h"
#include "client/formats/CompressManager.h"
#include "client/update/InlineTask.h"
#include "client/update/MvResourceManager.h"
#include "core/formats/FormatError.h"
#include "engine/AtomicFile.h"
#include "engine/WebRequest.h"

namespace rf {

namespace fs = std::filesystem;
using EState = MvResourceManager::EState;

RMSWebLoad& RMSWebLoad::Instance() {
    return ClientContext::Current().Get<RMSWebLoad>();
}

void RMSWebLoad::Download(core::BundleInfo bundleInfo, std::string loadPath, std::string savePath,
                          bool isPackage, Callback callback) {
    totalDownloadSize += static_cast<std::int32_t>(bundleInfo.size);
    Util::Log("Add Download : " + bundleInfo.name);
    auto request = std::make_shared<RequestState>();
    request->bundleInfo = std::move(bundleInfo);
    request->loadPath = std::move(loadPath);
    request->savePath = std::move(savePath);
    request->isPackage = isPackage;
    request->callback = std::move(callback);
    downloadList_.push_back(std::move(request));
}

// Speaks of the downloads alone: the last file may still be waiting for its unpack or be in it. It
// is false while the total is 0, so a queue that was never filled does not count as done.
bool RMSWebLoad::downloadDone() const {
    return totalDownloadSize > 0 && downloadList_.empty();
}

void RMSWebLoad::Reset() {
    Clear();
}

bool RMSWebLoad::done() {
    // A failed last unpack can leave nothing queued or running, so an idle queue counts as
    // finished only when no unpack error is waiting to be reported.
    if (Idle() && unpackError_.empty()) {
        Reset();
        return true;
    }
    if (EndOnError()) return true;
    if (!unpackError_.empty()) {
        // A package or bundle that cannot be unpacked ends the queue like a failed download.
        Util::LogError(unpackError_);
        MvResourceManager::SetState(static_cast<EState>(unpackErrorState_));
        // Without this the next poll would report the same failure again.
        unpackError_.clear();
        Reset();
        return true;
    }
    StartNext(
        [this](const std::shared_ptr<RequestState>& request) {
            Routines::Start(DownloadTask(request, generation_));
        },
        [this](std::shared_ptr<RequestState> request) {
            Routines::Start(UnpackTask(std::move(request), generation_));
        });
    return false;
}

engine::Enumerator RMSWebLoad::DownloadTask(std::shared_ptr<RequestState> request, std::uint64_t generation) {
    Util::Log("Start Download : " + request->loadPath);
    preloadedSize += static_cast<std::int32_t>(request->bundleInfo.size);
    auto web = engine::WebRequest::Get(request->loadPath);
    co_yield web->Send();
    if (generation != generation_) co_return;
    if (!web->error().empty()) {
        // The request stays listed and in flight, so the next poll reports the error.
        if (errorMsg.empty()) errorMsg = web->error();
        co_return;
    }
    try {
        fs::create_directories(fs::path(request->savePath).parent_path());
        engine::WriteFileAtomic(request->savePath, web->body());
    } catch (const std::exception& e) {
        // A download that cannot be kept asks the user to check the storage.
        if (errorMsg.empty()) errorMsg = std::string("Disk full: ") + e.what();
        co_return;
    }
    // The count moves up when a file is safely written, to the sum of the sizes started so far:
    // 300 and then 200 show as 300 and then 500.
    if (downloadedSize < preloadedSize) downloadedSize = preloadedSize;
    co_yield nullptr;
    if (generation != generation_) co_return;
    web->Dispose();
    // Drops this task's hold on the response before the file is queued for unpacking.
    web.reset();
    std::erase(downloadList_, request);
    ++totalDecompressCount;
    --curWebRequestCount;
    // The move comes last because the erase above still needs the pointer to find the list entry.
    decompressQueue_.push_back(std::move(request));
}

// Unpacks one request in steps, with a frame between them. Errors are not handled where they
// occur: they are noted in failure and failureState, and one block at the end restores the list,
// removes a damaged download and passes the error to done().
engine::Enumerator RMSWebLoad::UnpackTask(std::shared_ptr<RequestState> request, std::uint64_t generation) {
    // The reference stays valid across the pauses because the coroutine holds the shared request.
    const core::BundleInfo& info = request->bundleInfo;
    // A package writes the resource list as its first member; if the rest of it fails, the list it
    // brought must not claim bundles that never arrived, so the installed one comes back.
    const std::string resourceList = MvResourceManager::GetResourceLocalPath("ResourceList.dat");
    // Stays empty when no list is installed yet, which tells the failure path to delete the list
    // instead of restoring it.
    std::optional<std::string> listBefore;
    if (request->isPackage) {
        try {
            std::error_code missing;
            if (fs::is_regular_file(resourceList, missing)) listBefore = engine::ReadFileBytes(resourceList);
        } catch (const std::exception&) {
        }
    }
    std::string failure;
    EState failureState = EState::DepressError;
    try {
        // A bundle streams from its file into the installed ".abpak"; a package is read whole, since the
        // archive reader extracts from memory.
        InlineTask unpack =
            request->isPackage
                ? InlineTask(CompressManager::DataReadAndDecompress([&] {
                      std::string bytes = engine::ReadFileBytes(request->savePath);
                      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
                  }()))
                : InlineTask(CompressManager::Decompress(
                      request->savePath, MvResourceManager::GetResourceLocalPath(info.name + ".abpak")));
        for (;;) {
            bool more = false;
            try {
                more = unpack.Step();
            } catch (const core::FormatError& e) {
                // failureState keeps its initial DepressError here, which marks the data itself as
                // bad; a system_error marks the storage instead.
                failure = e.what();
            } catch (const std::system_error& e) {
                failure = std::string("Disk full: ") + e.what();
                failureState = EState::SaveDataError;
            }
            // Checked after the handlers, so a failed step ends the loop without another pause.
            if (!failure.empty() || !more) break;
            co_yield nullptr;
            if (generation != generation_) co_return;
        }
    } catch (const std::exception& e) {
        // The downloaded file is gone or unreadable.
        failure = std::string("Disk full: ") + e.what();
        failureState = EState::SaveDataError;
    }
    if (failure.empty()) {
        Util::Log("Decompress Done : " + info.name);
        std::error_code error;
        fs::remove(request->savePath, error);
        decompressRunning_ = false;
        ++decompressedCount;
        try {
            // A callback that throws turns the finished unpack into a failure, so the block below
            // runs for it too, and a package then also gets its earlier list back.
            if (request->callback) request->callback(info);
        } catch (const std::exception& e) {
            failure = std::string("Disk full: ") + e.what();
            failureState = EState::SaveDataError;
        }
    }
    if (!failure.empty()) {
        Util::LogError(request->savePath + " : " + failure);
        if (request->isPackage) {
            std::error_code error;
            try {
                // With an earlier list its bytes are put back; without one, the list the package
                // may have written is deleted.
                if (listBefore)
                    engine::WriteFileAtomic(resourceList, *listBefore);
                else
                    fs::remove(resourceList, error);
            } catch (const std::exception& e) {
                Util::LogError(resourceList + " : " + e.what());
            }
        }
        if (failureState == EState::DepressError) {
            // A damaged download is of no use to a later run, which fetches it again.
            std::error_code error;
            fs::remove(request->savePath, error);
        }
        // The first failure is kept until done() has reported it; a later one is only logged.
        if (unpackError_.empty()) {
            unpackError_ = "Unpack failed : " + info.name + " : " + failure;
            unpackErrorState_ = static_cast<int>(failureState);
        }
        // Released after the error is stored, so a poll that sees the unpack ended also sees why.
        decompressRunning_ = false;
    }
}

}  // namespace rf
