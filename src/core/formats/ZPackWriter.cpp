/*
 * Compresses members as they are added and writes the finished archive in one go. Add() compresses
 * and passes on to AddCompressed(), which also takes members compressed elsewhere. entries_ and
 * data_ grow together, so the same index means the same member in both. Finish() changes neither.
 */
#include "core/formats/ZPackWriter.h"

#include <limits>

#include "core/formats/ChunkStreamWriter.h"
#include "core/formats/FormatError.h"

namespace rf::core {

std::vector<std::uint8_t> ZPackWriter::CompressMember(std::span<const std::uint8_t> raw) {
    std::vector<std::uint8_t> out;
    ChunkStreamWriter w([&out](const std::uint8_t* d, std::size_t n) { out.insert(out.end(), d, d + n); });
    w.Write(raw);
    w.Flush();
    return out;
}

void ZPackWriter::Add(std::string name, std::span<const std::uint8_t> raw) {
    // Checked before the costly compression; AddCompressed() repeats the test for its direct
    // callers.
    if (raw.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw FormatError("member too large for a ZPack archive: " + name);
    }
    auto cmp = CompressMember(raw);
    AddCompressed(std::move(name), std::move(cmp), static_cast<std::int64_t>(raw.size()));
}

void ZPackWriter::AddCompressed(std::string name, std::vector<std::uint8_t> compressed,
                                std::int64_t rawSize) {
    constexpr auto MAX = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max());
    // The compressed size is tested on its own because data that does not compress can come out
    // larger than it went in.
    if (rawSize < 0 || rawSize > MAX || static_cast<std::int64_t>(compressed.size()) > MAX) {
        throw FormatError("member too large for a ZPack archive: " + name);
    }
    ZPackEntry e;
    e.name = std::move(name);
    e.cmpSize = static_cast<std::int32_t>(compressed.size());
    e.rawSize = static_cast<std::int32_t>(rawSize);
    entries_.push_back(std::move(e));
    data_.push_back(std::move(compressed));
}

std::uint64_t ZPackWriter::Finish(const Sink& sink) const {
    auto header = ZPackTable::Serialize(entries_);
    std::uint64_t total = header.size();
    sink(header.data(), header.size());
    for (const auto& d : data_) {
        // An empty member keeps its record in the header but causes no sink call.
        if (!d.empty()) sink(d.data(), d.size());
        total += d.size();
    }
    return total;
}

}  // namespace rf::core
