/*
 * Opens bundles from a file, from memory or from an address, and drives the queued loads. The
 * asynchronous calls wrap the synchronous ones in a request's opener and queue it in
 * shared_->pending, which Poll, hooked into the engine's routine pass, advances against one byte
 * budget. A web address is fetched, decoded and then loaded as a memory bundle. Both synchronous
 * loads end in OpenBundle, which checks the header, parses the table and lists the bundle.
 */
#include "engine/assets/AssetStore.h"

#include <algorithm>

#include "core/assets/BundleTable.h"
#include "core/formats/ChunkStreamReader.h"
#include "core/formats/FormatError.h"
#include "engine/Services.h"
#include "engine/WebRequest.h"
#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/BundleSource.h"

namespace rf::engine {
namespace {

// Reads the header and the table it announces from a source, and makes the bundle.
std::shared_ptr<AssetBundle> OpenBundle(const std::string& name, std::unique_ptr<BundleSource> source,
                                        const std::shared_ptr<AssetStore::Shared>& shared,
                                        std::string& error) {
    try {
        std::vector<std::uint8_t> head(core::BundleTable::HEADER_SIZE);
        if (source->Size() < head.size()) {
            error = "bundle: file of " + std::to_string(source->Size()) + " bytes is shorter than a header";
            return nullptr;
        }
        source->ReadAt(0, head.data(), head.size());
        core::BundleHeader header = core::BundleTable::ReadHeader(head);
        // The announced table must fit in the source before tableSize is used for an allocation: a
        // damaged header claiming gigabytes in a small file is refused here.
        if (header.TableEnd() > source->Size()) {
            error = "bundle: the table of " + std::to_string(header.tableSize) +
                    " bytes runs past the end of the file (" + std::to_string(source->Size()) + " bytes)";
            return nullptr;
        }
        std::vector<std::uint8_t> tableBytes(header.tableSize);
        source->ReadAt(head.size(), tableBytes.data(), tableBytes.size());
        auto table = core::BundleTable::Parse(header, tableBytes, source->Size());
        // Counted after Parse returns, so a refused bundle leaves the counter alone.
        ++shared->counters.bundleReads;
        auto bundle = std::make_shared<AssetBundle>(name, std::move(source), std::move(table),
                                                    header.TableEnd(), shared);
        // The list holds weak pointers and keeps no bundle alive; dropping the expired ones at
        // each load stops it from growing over a long run.
        std::erase_if(shared->bundles, [](const auto& b) { return b.expired(); });
        shared->bundles.push_back(bundle);
        return bundle;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
}

}  // namespace

AssetStore::AssetStore(Engine* engine) : shared_(std::make_shared<Shared>()), engine_(engine) {
    // Without an engine there is no hook, and queued loads move only when someone calls Poll.
    if (engine_) poller_ = engine_->AddHook(EFramePhase::RoutinePass, [this] { Poll(); });
}

AssetStore::~AssetStore() {
    // The engine is not owned, so its address is compared with the running engine's before it is
    // used.
    if (engine_ && Engine::Current() == engine_) engine_->RemoveHook(poller_);
    // Bundles can keep Shared alive after the store is gone, while queued openers capture this, so
    // the queue is emptied here.
    shared_->pending.clear();
}

AssetStore& AssetStore::Instance() {
    return Engine::RunServices().GetOrAdd<AssetStore>();
}

std::shared_ptr<AssetBundle> AssetStore::LoadBundle(const std::filesystem::path& path, std::string& error) {
    error.clear();
    std::unique_ptr<BundleSource> source;
    try {
        source = BundleSource::OpenFile(path);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    // The bundle is named after its file without the extension: "ui/icons.abpak" gives "icons".
    return OpenBundle(path.stem().string(), std::move(source), shared_, error);
}

std::shared_ptr<AssetBundle> AssetStore::LoadBundleFromMemory(const std::string& name,
                                                              std::vector<std::uint8_t> bytes,
                                                              std::string& error) {
    error.clear();
    return OpenBundle(name, BundleSource::FromMemory(std::move(bytes)), shared_, error);
}

std::shared_ptr<AssetBundleCreateRequest> AssetStore::LoadBundleAsync(const std::filesystem::path& path) {
    // The file is not opened until a poll runs the opener, so a missing file shows up as the
    // request's error and not here.
    auto request = std::make_shared<AssetBundleCreateRequest>(
        [this, path](std::string& error) { return LoadBundle(path, error); });
    shared_->pending.push_back(request);
    return request;
}

std::shared_ptr<AssetBundleCreateRequest> AssetStore::LoadBundleFromMemoryAsync(
    const std::string& name, std::vector<std::uint8_t> bytes) {
    // std::function must be copyable, so the bytes sit behind a shared pointer and are not copied
    // with the lambda. Moving them out is fine because a request runs its opener once.
    auto held = std::make_shared<std::vector<std::uint8_t>>(std::move(bytes));
    auto request = std::make_shared<AssetBundleCreateRequest>([this, name, held](std::string& error) {
        return LoadBundleFromMemory(name, std::move(*held), error);
    });
    shared_->pending.push_back(request);
    return request;
}

namespace {

// The bundle's name in an address: its last path part, without a query, a fragment or ".abpak".
std::string NameInUrl(std::string url) {
    // The query goes first, as it may hold a slash of its own: "a/ui.abpak?v=1/2" becomes
    // "a/ui.abpak", then "ui". With no slash, npos + 1 wraps to 0 and the whole text is kept.
    url = url.substr(0, url.find_first_of("?#"));
    std::string name = url.substr(url.find_last_of('/') + 1);
    constexpr std::string_view EXTENSION = ".abpak";
    // A name that is nothing but the extension stays as it is, so the bundle's name does not
    // become empty.
    if (name.size() > EXTENSION.size() && name.ends_with(EXTENSION))
        name.resize(name.size() - EXTENSION.size());
    return name;
}

}  // namespace

std::vector<std::uint8_t> AssetStore::DecodeChunkStream(std::span<const std::uint8_t> stream) {
    std::vector<std::uint8_t> out(core::ChunkStreamReader::ClaimedSize(stream));
    core::ChunkStreamReader reader(stream);
    std::size_t filled = 0;
    // Read may return less than asked, so the loop goes on until the buffer is full or a read of 0
    // marks the end of the data.
    while (filled < out.size()) {
        std::size_t n = reader.Read(out.data() + filled, out.size() - filled);
        if (n == 0) break;
        filled += n;
    }
    // One more read tells whether data remains past the claimed size. A stream that claims 10
    // bytes but yields 8 leaves the loop with filled at 8 and throws as well.
    std::uint8_t extra = 0;
    if (filled != out.size() || reader.Read(&extra, 1) != 0)
        throw core::FormatError("lz4: the stream's chunks decode to " + std::to_string(filled) +
                                " bytes, not the " + std::to_string(out.size()) + " they claim");
    return out;
}

std::shared_ptr<AssetBundleCreateRequest> AssetStore::RequestBundle(const std::string& url) {
    constexpr std::string_view FILE_SCHEME = "file://";
    const bool web = url.starts_with("https://") || url.starts_with("http://");
    if (!web) {
        if (url.starts_with(FILE_SCHEME)) return LoadBundleAsync(url.substr(FILE_SCHEME.size()));
        if (url.find("://") == std::string::npos) return LoadBundleAsync(url);
        // An unsupported scheme still gives a request, queued like the others, so the caller
        // learns of the failure through error() after a poll and needs no separate path.
        auto refused = std::make_shared<AssetBundleCreateRequest>([url](std::string& error) {
            error = "bundle: cannot load " + url + " (only file://, https:// and http:// addresses)";
            return nullptr;
        });
        shared_->pending.push_back(refused);
        return refused;
    }
    auto fetch = WebRequest::Get(url);
    // The fetch starts now, not at the next poll. Until it is done the request's ready test
    // returns false, and Advance leaves without touching the budget.
    fetch->Send();
    const std::string name = NameInUrl(url);
    auto request = std::make_shared<AssetBundleCreateRequest>(
        [this, fetch, name](std::string& error) -> std::shared_ptr<AssetBundle> {
            if (!fetch->error().empty()) {
                error = fetch->error();
                return nullptr;
            }
            // The body needs a name of its own: the span passed to DecodeChunkStream points into
            // it and must stay valid until decoding ends.
            const std::string body = fetch->TakeBody();
            fetch->Dispose();
            std::vector<std::uint8_t> bytes;
            try {
                bytes = DecodeChunkStream(
                    std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
            } catch (const std::exception& e) {
                error = std::string("bundle: ") + e.what();
                return nullptr;
            }
            return LoadBundleFromMemory(name, std::move(bytes), error);
        },
        [fetch] { return fetch->IsDone(); });
    shared_->pending.push_back(request);
    return request;
}

void AssetStore::Poll() {
    if (shared_->pending.empty()) return;
    // Operations queued while this poll runs (a completion starting another) wait for the next one.
    auto pending = std::move(shared_->pending);
    shared_->pending.clear();
    std::uint64_t budget = frameBudget_;
    std::vector<std::shared_ptr<AssetOperation>> unfinished;
    for (auto& op : pending) {
        if (!op->Advance(budget)) unfinished.push_back(std::move(op));
    }
    // Unfinished operations keep their order and go ahead of the new ones: with A and B pending,
    // if A finishes and queues C while B is not done, the next poll sees B, then C.
    unfinished.insert(unfinished.end(), std::make_move_iterator(shared_->pending.begin()),
                      std::make_move_iterator(shared_->pending.end()));
    shared_->pending = std::move(unfinished);
}

std::size_t AssetStore::UnloadUnusedAssets() {
    std::size_t freed = 0;
    // A freed sprite lets its texture go too, so repeat until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = shared_->released.begin(); it != shared_->released.end();) {
            // A count of 1 means the released list is the sole holder. If a texture stands before
            // the one sprite using it, the first pass skips the texture and frees the sprite, the
            // second frees the texture, the third changes nothing, and the result is 2.
            if (it->use_count() == 1) {
                (*it)->Destroy();
                it = shared_->released.erase(it);
                ++freed;
                changed = true;
            } else {
                ++it;
            }
        }
    }
    return freed;
}

std::vector<std::shared_ptr<AssetBundle>> AssetStore::LoadedBundles() const {
    std::vector<std::shared_ptr<AssetBundle>> out;
    for (const auto& weak : shared_->bundles) {
        // lock() gives null for a bundle already destroyed; one that is unloaded but still held by
        // someone is left out too.
        if (auto b = weak.lock(); b && !b->IsUnloaded()) out.push_back(std::move(b));
    }
    return out;
}

}  // namespace rf::engine
