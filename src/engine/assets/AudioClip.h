#pragma once
// An audio clip: its length, channels, frequency and samples as the WAV file gave them. Nothing here
// plays sound; audio sources keep the state of playing it.
#include <cstdint>
#include <vector>

#include "engine/assets/Asset.h"

namespace rf::engine {

class AudioClip : public Asset {
  public:
    AudioClip(std::string path, std::uint16_t channels, std::uint32_t frequency, std::uint16_t bitsPerSample,
              std::uint64_t samples, std::vector<std::uint8_t> data);

    const char* KindName() const override { return "AudioClip"; }

    // Seconds.
    float length() const {
        return frequency_ ? static_cast<float>(static_cast<double>(samples_) / frequency_) : 0.f;
    }
    int channels() const { return channels_; }
    int frequency() const { return static_cast<int>(frequency_); }
    int bitsPerSample() const { return bitsPerSample_; }
    // Per channel.
    std::uint64_t samples() const { return samples_; }
    // The sample bytes as stored (interleaved).
    const std::vector<std::uint8_t>& data() const { return data_; }

  protected:
    void ReleasePayload() override;

  private:
    std::uint16_t channels_;
    std::uint32_t frequency_;
    std::uint16_t bitsPerSample_;
    std::uint64_t samples_;
    std::vector<std::uint8_t> data_;
};

}  // namespace rf::engine
