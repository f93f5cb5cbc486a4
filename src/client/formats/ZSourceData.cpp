/*
 * Builds a member's compressed form and its header record; compress() must run before getinfo(),
 * which takes cmpSize from cmpdata.
 */
#include "client/formats/ZSourceData.h"

#include <limits>

#include "core/formats/FormatError.h"
#include "core/formats/ZPackWriter.h"

namespace rf {

void ZSourceData::compress() {
    cmpdata = core::ZPackWriter::CompressMember(data);
}

ZFileInfo ZSourceData::getinfo() const {
    constexpr auto MAX = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    // Checked before the casts below: a size above 2,147,483,647 does not fit the record's signed
    // fields.
    if (data.size() > MAX || cmpdata.size() > MAX) {
        throw core::FormatError("member too large for a ZPack archive: " + name);
    }
    ZFileInfo info;
    info.name = name;
    info.cmpSize = static_cast<std::int32_t>(cmpdata.size());
    info.rawSize = static_cast<std::int32_t>(data.size());
    return info;
}

}  // namespace rf
