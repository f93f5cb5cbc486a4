// libFuzzer target: the bundle table reader on arbitrary bytes, first in the two steps a loader takes
// (header, then the table it announces), then whole. Every asset it accepts must lie inside the file,
// and the atlas tables and WAV files it points at are parsed too. Only FormatError may end a
// malformed bundle.
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/assets/AtlasTable.h"
#include "core/assets/BundleTable.h"
#include "core/assets/PixelStore.h"
#include "core/assets/WavInfo.h"
#include "core/formats/FormatError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> file(data, size);
    try {
        auto header = rf::core::BundleTable::ReadHeader(file);
        if (header.TableEnd() <= size) {
            auto table = rf::core::BundleTable::Parse(
                header, file.subspan(rf::core::BundleTable::HEADER_SIZE, header.tableSize), size);
            for (const auto& e : table.assets) {
                if (e.offset > size || e.size > size - e.offset) __builtin_trap();
                if (table.Find(e.path) != &e) __builtin_trap();
                auto bytes = file.subspan(e.offset, e.size);
                try {
                    if (e.type == rf::core::EAssetType::Atlas) (void)rf::core::AtlasTable::Parse(bytes);
                    if (e.type == rf::core::EAssetType::Audio) (void)rf::core::WavInfo::Parse(bytes);
                    if (e.type == rf::core::EAssetType::Texture &&
                        !rf::core::PixelStore::IsEncoded(e.texture.store)) {
                        (void)rf::core::PixelStore::ToRgba32(e.texture.store, bytes, e.texture.width,
                                                             e.texture.height);
                    }
                } catch (const rf::core::FormatError&) {
                }
            }
        }
    } catch (const rf::core::FormatError&) {
    }
    try {
        (void)rf::core::BundleTable::Parse(file);
    } catch (const rf::core::FormatError&) {
    }
    return 0;
}
