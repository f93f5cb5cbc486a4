/*
 * Forwards the static calls to one codec object held in the current client context, so callers
 * share its state, progress included. Calls that compress or decompress go through compressBase(),
 * which fills an empty slot with an LZ4Compress, while decompressProgress() and Dispose() look at
 * the slot without filling it.
 */
#include "client/formats/CompressManager.h"

#include "client/context/ClientContext.h"
#include "client/formats/LZ4Compress.h"
#include "engine/Engine.h"

namespace rf {

std::shared_ptr<CompressBase>& CompressManager::CompressBaseSlot() {
    return ClientContext::Current().Get<RunState>().compressBase;
}

std::shared_ptr<CompressBase> CompressManager::compressBase() {
    // The slot is a reference into the context, so the assignment below is what later calls find.
    // The returned pointer shares ownership and so outlasts a Dispose().
    auto& slot = _compressBase();
    if (!slot) slot = std::make_shared<LZ4Compress>();
    return slot;
}

bool CompressManager::Compress(const std::string& openPath, const std::string& savePath) {
    return compressBase()->Compress(openPath, savePath);
}

bool CompressManager::Compress(std::span<const std::uint8_t> data, const std::string& savePath) {
    return compressBase()->Compress(data, savePath);
}

std::vector<std::uint8_t> CompressManager::Decompress(std::span<const std::uint8_t> data) {
    return compressBase()->Decompress(data);
}

bool CompressManager::DecompressCheck(std::span<const std::uint8_t> data, const std::string& savePath) {
    return compressBase()->DecompressCheck(data, savePath);
}

// Each task keeps its instance alive while the nested one runs, even across a Dispose().
engine::Enumerator CompressManager::Decompress(std::vector<std::uint8_t> data, std::string savePath) {
    auto instance = compressBase();
    co_yield instance->Decompress(std::move(data), std::move(savePath));
}

engine::Enumerator CompressManager::Decompress(std::string openPath, std::string savePath) {
    auto instance = compressBase();
    co_yield instance->Decompress(std::move(openPath), std::move(savePath));
}

engine::Enumerator CompressManager::DataReadAndDecompress(std::vector<std::uint8_t> data) {
    auto instance = compressBase();
    co_yield instance->DataReadAndDeCompress(std::move(data));
}

void CompressManager::DataReadAndDeCompressTest(std::span<const std::uint8_t> data,
                                                const std::string& savePath) {
    compressBase()->DataReadAndDeCompressTest(data, savePath);
}

float CompressManager::decompressProgress() {
    // The context is touched only while an engine is current. A null run or an empty slot gives 0
    // instead of making a codec just to ask it.
    auto* run = engine::Engine::Current() ? ClientContext::Current().Find<RunState>() : nullptr;
    return run && run->compressBase ? run->compressBase->GetDecompressProgress() : 0.0f;
}

void CompressManager::Dispose() {
    // The codec's own Dispose() runs before the slot lets go of it. A second call finds the slot
    // empty and does nothing, and the next compressBase() makes a new codec.
    auto& slot = _compressBase();
    if (slot) slot->Dispose();
    slot.reset();
}

}  // namespace rf
