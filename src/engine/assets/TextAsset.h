#pragma once
// A text or bytes asset: its bytes as stored. Data readers read bytes(); text() is the same bytes as
// a string (UTF-8 for text assets).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace rf::engine {

class TextAsset : public Asset {
  public:
    TextAsset(std::string path, core::EAssetType type, std::vector<std::uint8_t> bytes);

    const char* KindName() const override { return "TextAsset"; }

    std::span<const std::uint8_t> bytes() const { return bytes_; }
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

  protected:
    void ReleasePayload() override;

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace rf::engine
