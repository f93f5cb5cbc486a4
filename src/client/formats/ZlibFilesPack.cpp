/*
 * Packs a set of members into one archive file: a header of two integers and one record per
 * member, then the compressed members. GeneratePack() compresses first, because the records need
 * the compressed sizes, then builds the header in memory and writes the file last. The read
 * helpers check their range and throw std::out_of_range; the write helpers append to a vector.
 */
#include "client/formats/ZlibFilesPack.h"

#include <stdexcept>

#include "core/formats/FormatError.h"
#include "core/formats/ZPackTable.h"
#include "engine/AtomicFile.h"

namespace rf {
namespace {

void NeedBytes(std::span<const std::uint8_t> data, int off, int n) {
    // A negative off is refused before the cast would turn it into a huge value. Of 10 bytes, a
    // 4-byte read at 6 passes (6 + 4 = 10) and one at 7 throws.
    if (off < 0 || static_cast<std::size_t>(off) + static_cast<std::size_t>(n) > data.size()) {
        throw std::out_of_range("read past the end of the archive bytes");
    }
}

}  // namespace

int ZlibFilesPack::readword(std::span<const std::uint8_t> data, int off) {
    NeedBytes(data, off, 2);
    return core::ZPackTable::ReadWord(data, static_cast<std::size_t>(off));
}

std::int32_t ZlibFilesPack::readint(std::span<const std::uint8_t> data, int off) {
    NeedBytes(data, off, 4);
    return core::ZPackTable::ReadInt(data, static_cast<std::size_t>(off));
}

std::string ZlibFilesPack::readstr(std::span<const std::uint8_t> data, int& off) {
    int len = readword(data, off);
    NeedBytes(data, off + 2, len);
    std::string s(reinterpret_cast<const char*>(data.data()) + off + 2, static_cast<std::size_t>(len));
    // Moved only after both range checks have passed, so a throw leaves off at the start of the
    // field. A 5-byte string at 20 moves it to 27.
    off += 2 + len;
    return s;
}

void ZlibFilesPack::writeword(std::vector<std::uint8_t>& stream, int w) {
    core::ZPackTable::WriteWord(stream, static_cast<std::uint16_t>(w));
}

void ZlibFilesPack::writeint(std::vector<std::uint8_t>& stream, std::int32_t i) {
    core::ZPackTable::WriteInt(stream, i);
}

void ZlibFilesPack::writestr(std::vector<std::uint8_t>& stream, std::string_view s) {
    writeword(stream, static_cast<int>(s.size()));
    stream.insert(stream.end(), s.begin(), s.end());
}

std::int64_t ZlibFilesPack::GeneratePack(const std::string& savePath, std::vector<ZSourceData>& sources) {
    std::int64_t infosSize = core::ZPackTable::FIXED_SIZE;
    std::vector<ZFileInfo> infos;
    infos.reserve(sources.size());
    for (auto& source : sources) {
        // Must come before getinfo(), which reads the compressed size. The caller's sources are
        // changed: cmpdata stays filled after the return.
        source.compress();
        infos.push_back(source.getinfo());
        infosSize += infos.back().getsavedsize();
    }
    // Checked before the file is made, so an oversized header never reaches the disk.
    if (infosSize > MAX_INFO_SIZE) throw core::FormatError(core::INFOS_SIZE_TEXT);
    std::vector<std::uint8_t> header;
    header.reserve(static_cast<std::size_t>(infosSize));
    writeint(header, static_cast<std::int32_t>(infosSize));
    writeint(header, static_cast<std::int32_t>(sources.size()));
    for (const auto& info : infos) info.Save(header);
    // Catches getsavedsize() and Save() drifting apart, which would store a header size that does
    // not match the bytes.
    if (static_cast<std::int64_t>(header.size()) != infosSize) throw core::FormatError(core::INFOS_SIZE_TEXT);

    engine::AtomicFileWriter file(savePath);
    file.Write(header);
    // Members follow in record order with no gap. The records hold no offsets, so a member starts
    // at the header size plus the cmpSize of those before it.
    for (const auto& source : sources) file.Write(source.cmpdata);
    auto length = static_cast<std::int64_t>(file.Size());
    file.Commit();
    return length;
}

}  // namespace rf
