#pragma once
// The static face of the one shared codec. The instance is made on first use and lives until Dispose().
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "client/context/ContextField.h"
#include "client/formats/CompressBase.h"
#include "engine/Enumerator.h"

namespace rf {

class CompressManager {
  public:
    // The shared instance, created as an LZ4Compress on first use.
    static std::shared_ptr<CompressBase> compressBase();

    static bool Compress(const std::string& openPath, const std::string& savePath);
    static bool Compress(std::span<const std::uint8_t> data, const std::string& savePath);
    static std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> data);
    static bool DecompressCheck(std::span<const std::uint8_t> data, const std::string& savePath);
    // Resumable: the first step hands the shared instance's task of the same name to the caller's
    // scheduler as a nested task, and this task ends when that one ends.
    static engine::Enumerator Decompress(std::vector<std::uint8_t> data, std::string savePath);
    static engine::Enumerator Decompress(std::string openPath, std::string savePath);
    static engine::Enumerator DataReadAndDecompress(std::vector<std::uint8_t> data);
    static void DataReadAndDeCompressTest(std::span<const std::uint8_t> data, const std::string& savePath);
    // The shared instance's progress; 0 without an instance or a member table.
    static float decompressProgress();
    static void Dispose();

    // The run's shared instance, kept in the client's context.
    struct RunState {
        std::shared_ptr<CompressBase> compressBase;
    };

  private:
    static std::shared_ptr<CompressBase>& CompressBaseSlot();
    static constexpr ContextField<std::shared_ptr<CompressBase>, &CompressBaseSlot> _compressBase{};
};

}  // namespace rf
