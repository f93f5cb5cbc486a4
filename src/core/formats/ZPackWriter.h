#pragma once
// Builds a ZPack archive: each member is compressed on its own as a chunk stream, then the header and
// the members' bytes leave through the sink in member order. The header comes first and needs every
// compressed size, so the compressed members are held until Finish().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/formats/ZPackTable.h"

namespace rf::core {

class ZPackWriter {
  public:
    using Sink = std::function<void(const std::uint8_t* data, std::size_t size)>;

    // Compresses raw into a chunk stream with the writer settings every archive uses.
    static std::vector<std::uint8_t> CompressMember(std::span<const std::uint8_t> raw);

    // Throws FormatError when a size does not fit the format's 32-bit fields.
    void Add(std::string name, std::span<const std::uint8_t> raw);
    void AddCompressed(std::string name, std::vector<std::uint8_t> compressed, std::int64_t rawSize);

    const std::vector<ZPackEntry>& Entries() const { return entries_; }
    std::int64_t InfosSize() const { return ZPackTable::InfosSizeFor(entries_); }

    // Writes header and members; throws FormatError("ZlibFilesPack infos size not match") before
    // writing anything when the header would exceed its limit. Returns the archive's length.
    std::uint64_t Finish(const Sink& sink) const;

  private:
    std::vector<ZPackEntry> entries_;
    std::vector<std::vector<std::uint8_t>> data_;
};

}  // namespace rf::core
