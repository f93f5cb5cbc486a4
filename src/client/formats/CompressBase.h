#pragma once
// The codec base: chunk-stream compression and decompression (implemented by LZ4Compress) and the ZPack
// archive reader that extracts members into a folder. One shared instance serves the program through
// CompressManager. The resumable operations are routines stepped once per frame; each writes at most
// BUFFER_SIZE bytes of output per step.
//
// Every file these operations make is written under a temporary name and renamed when complete, so a
// failed or abandoned operation never leaves a partial file under the real name.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/formats/ZFileInfo.h"
#include "client/formats/ZPackHeader.h"
#include "core/formats/ResourceNames.h"
#include "engine/Enumerator.h"

namespace rf {

class CompressBase {
  public:
    static constexpr int BUFFER_SIZE = 1000000;
    static constexpr int HEAD_INFO_BUFFER_SIZE = 10240;
    static constexpr std::string_view RESOURCES_LIST_FILENAME = core::ResourceNames::RESOURCES_LIST_FILENAME;
    static constexpr std::string_view RESOURCES_EXTENSION = core::ResourceNames::RESOURCES_EXTENSION;

    CompressBase();
    virtual ~CompressBase();
    CompressBase(const CompressBase&) = delete;
    CompressBase& operator=(const CompressBase&) = delete;

    // The folder DataReadAndDeCompress extracts into (without the trailing "/"): the persistent data
    // folder. Until set it follows $XDG_DATA_HOME/runeframe, else ~/.local/share/runeframe.
    static void SetDefaultSavePath(std::string folder);
    static std::string DefaultSavePath();

    // ZPack reader. The resumable forms read `data` in place: it must outlive the task.
    virtual void Dispose();
    virtual void Clear();
    virtual engine::Enumerator ReadInfo(std::span<const std::uint8_t> data, std::size_t off, std::size_t len);
    virtual engine::Enumerator ReadFile(std::span<const std::uint8_t> data, std::size_t off, std::size_t len);
    virtual engine::Enumerator DataReadAndDeCompress(std::vector<std::uint8_t> downloadData);
    virtual void ReadInfoTest(std::span<const std::uint8_t> data, std::size_t off, std::size_t len);
    virtual void ReadFileTest(std::span<const std::uint8_t> data, std::size_t off, std::size_t len);
    virtual void DataReadAndDeCompressTest(std::span<const std::uint8_t> data, const std::string& savePath);

    // Chunk-stream codec.
    virtual bool Compress(const std::string& openFilePath, const std::string& saveFilePath) = 0;
    virtual bool Compress(std::span<const std::uint8_t> data, const std::string& saveFilePath) = 0;
    virtual std::vector<std::uint8_t> Decompress(std::span<const std::uint8_t> data) = 0;
    virtual bool DecompressCheck(std::span<const std::uint8_t> data, const std::string& saveFilePath) = 0;
    virtual engine::Enumerator Decompress(std::vector<std::uint8_t> data, std::string saveFilePath) = 0;
    virtual engine::Enumerator Decompress(std::string openFilePath, std::string saveFilePath) = 0;
    // The resumable decompression of bytes read in place (an archive member inside the archive the
    // reader holds): `data` must outlive the task.
    virtual engine::Enumerator DecompressInPlace(std::span<const std::uint8_t> data,
                                                 std::string saveFilePath) = 0;

    // Members extracted / member count; 0 while there is no member table (or it is empty).
    float GetDecompressProgress() const;
    // Why the last Compress or DecompressCheck returned false.
    const std::string& LastError() const { return lastError_; }

    std::vector<std::uint8_t> mBuffer;
    std::vector<std::uint8_t> mHeadInfoBuffer;
    std::int32_t mHeadInfoSize = 0;
    ZPackHeader mZPackHeader;
    std::optional<std::vector<ZFileInfo>> mZFileInfoAy;
    std::optional<std::vector<std::uint8_t>> mDataWirte;
    std::int32_t mfrcvsz = 0;
    std::int32_t mDecompressCount = 0;
    std::string SavePath;
    std::string mExtension;

  protected:
    // The copy buffer, made again if Dispose dropped it.
    std::uint8_t* Buffer();
    // Adds header bytes and parses; true when a table is parsed and member data follows, with the
    // member region. Throws "ReadInfos Info Error" when a full buffer holds no valid header.
    bool CollectHeader(std::span<const std::uint8_t> data, std::size_t off, std::size_t len,
                       std::size_t& fileOff, std::size_t& fileLen);
    // Checks the member's name and sets mExtension; returns the destination file.
    std::string MemberDestination(const ZFileInfo& info);
    // The member's compressed bytes from the region [off, end): in place when they lie there whole,
    // else none, after keeping what is there in mDataWirte (never reserving more than that).
    std::optional<std::span<const std::uint8_t>> CollectMember(const ZFileInfo& info,
                                                               std::span<const std::uint8_t> data,
                                                               std::size_t& off, std::size_t end);
    void EndMember();
    // Drops everything a failed archive may have left, so the next one starts clean.
    void ResetReading();

    std::string lastError_;
};

}  // namespace rf
