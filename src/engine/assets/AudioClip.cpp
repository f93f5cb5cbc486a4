/*
 * Keeps the clip's format numbers and sample bytes as given; releasing it returns the sample
 * memory, which clear() alone would keep as capacity, and leaves the numbers readable.
 */
#include "engine/assets/AudioClip.h"

namespace rf::engine {

AudioClip::AudioClip(std::string path, std::uint16_t channels, std::uint32_t frequency,
                     std::uint16_t bitsPerSample, std::uint64_t samples, std::vector<std::uint8_t> data)
    : Asset(std::move(path), core::EAssetType::Audio),
      channels_(channels),
      frequency_(frequency),
      bitsPerSample_(bitsPerSample),
      samples_(samples),
      data_(std::move(data)) {}

void AudioClip::ReleasePayload() {
    data_.clear();
    data_.shrink_to_fit();
}

}  // namespace rf::engine
