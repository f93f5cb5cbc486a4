/*
 * Owns a byte buffer moved in by the caller until the payload is released.
 */
#include "engine/assets/TextAsset.h"

namespace rf::engine {

TextAsset::TextAsset(std::string path, core::EAssetType type, std::vector<std::uint8_t> bytes)
    : Asset(std::move(path), type), bytes_(std::move(bytes)) {}

void TextAsset::ReleasePayload() {
    bytes_.clear();
    // clear() keeps the capacity; this asks for the memory back.
    bytes_.shrink_to_fit();
}

}  // namespace rf::engine
