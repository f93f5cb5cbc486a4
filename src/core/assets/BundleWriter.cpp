/*
 * Collects dependencies and assets in memory, then lays them out as one file image. Add keeps each
 * asset's table entry and its bytes at the same index of two lists, and Place walks both to give
 * out offsets. Check and Finish both go through Place, so a table the reader would refuse throws
 * before the sink gets anything.
 */
#include "core/assets/BundleWriter.h"

#include <algorithm>

#include "core/assets/AssetKey.h"
#include "core/formats/FormatError.h"
#include "core/formats/ResourceNames.h"

namespace rf::core {
namespace {

std::uint64_t Align(std::uint64_t v) {
    // Rounds up to the next multiple of 16: 33 gives 48 / 16 * 16 = 48, while 32 stays 32.
    return (v + BundleWriter::DATA_ALIGN - 1) / BundleWriter::DATA_ALIGN * BundleWriter::DATA_ALIGN;
}

}  // namespace

void BundleWriter::AddDependency(const std::string& name) {
    if (!ResourceNames::IsSafeMemberName(name))
        throw FormatError("bundle: dependency name refused: " + ResourceNames::Printable(name));
    if (std::find(table_.dependencies.begin(), table_.dependencies.end(), name) != table_.dependencies.end())
        throw FormatError("bundle: dependency " + ResourceNames::Printable(name) + " is listed twice");
    table_.dependencies.push_back(name);
}

void BundleWriter::Add(BundleEntry entry, std::vector<std::uint8_t> data) {
    if (!paths_.insert(entry.path).second)
        throw FormatError("bundle: asset path " + ResourceNames::Printable(entry.path) + " is listed twice");
    entry.key = AssetKey::Of(entry.path);
    // Must be read before data is moved away below.
    entry.size = data.size();
    table_.assets.push_back(std::move(entry));
    data_.push_back(std::move(data));
}

std::uint64_t BundleWriter::FileSize() const {
    std::uint64_t end = BundleTable::HEADER_SIZE + table_.SerializeTable().size();
    // Aligns before an asset, not after it, so the last one gets no padding: from 100, assets of
    // 10 and 5 bytes lie at 112 and 128 and the file ends at 133. Place must use the same steps.
    for (const auto& d : data_) end = Align(end) + d.size();
    return end;
}

std::vector<std::uint8_t> BundleWriter::Place(std::uint64_t& fileEnd) {
    // Offsets do not change the table's size (they are fixed-width), so one pass places everything.
    std::uint64_t end = BundleTable::HEADER_SIZE + table_.SerializeTable().size();
    for (std::size_t i = 0; i < table_.assets.size(); ++i) {
        end = Align(end);
        table_.assets[i].offset = end;
        end += data_[i].size();
    }
    fileEnd = end;
    auto tableBytes = table_.SerializeTable();
    if (tableBytes.size() > UINT32_MAX) throw FormatError("bundle: the table is larger than 4 GiB");
    // Read our own table back: every rule of the reader holds before a byte is written.
    auto header = table_.SerializeHeader(static_cast<std::uint32_t>(tableBytes.size()));
    // The parsed table is dropped; the call is made for the exception it throws.
    BundleTable::Parse(BundleTable::ReadHeader(header), tableBytes, end);
    table_.Index();
    return tableBytes;
}

void BundleWriter::Check() {
    std::uint64_t end = 0;
    Place(end);
}

void BundleWriter::Finish(const Sink& sink) {
    std::uint64_t end = 0;
    auto tableBytes = Place(end);
    auto header = table_.SerializeHeader(static_cast<std::uint32_t>(tableBytes.size()));

    sink(header.data(), header.size());
    sink(tableBytes.data(), tableBytes.size());
    std::uint64_t pos = header.size() + tableBytes.size();
    static const std::uint8_t ZEROS[DATA_ALIGN] = {};
    for (std::size_t i = 0; i < data_.size(); ++i) {
        // The gap comes from rounding up to DATA_ALIGN, so it is below 16 bytes and ZEROS covers
        // it.
        if (auto pad = table_.assets[i].offset - pos) sink(ZEROS, pad);
        sink(data_[i].data(), data_[i].size());
        pos = table_.assets[i].offset + data_[i].size();
    }
}

std::vector<std::uint8_t> BundleWriter::Finish() {
    std::vector<std::uint8_t> out;
    Finish([&out](const std::uint8_t* d, std::size_t n) { out.insert(out.end(), d, d + n); });
    return out;
}

}  // namespace rf::core
