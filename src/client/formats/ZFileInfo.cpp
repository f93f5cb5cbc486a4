/*
 * Reads and writes one record through the ZlibFilesPack field helpers; Save() must emit the fields
 * in the order Load() takes them.
 */
#include "client/formats/ZFileInfo.h"

#include "client/formats/ZlibFilesPack.h"

namespace rf {

int ZFileInfo::Load(std::span<const std::uint8_t> data, int off) {
    int pos = off;
    name = ZlibFilesPack::readstr(data, pos);
    cmpSize = ZlibFilesPack::readint(data, pos);
    rawSize = ZlibFilesPack::readint(data, pos + 4);
    // readstr has already moved pos past the name: with off 100 and a 5-byte name pos is 107, and
    // the result is 15, the same as getsavedsize().
    return pos + 8 - off;
}

void ZFileInfo::Save(std::vector<std::uint8_t>& stream) const {
    ZlibFilesPack::writestr(stream, name);
    ZlibFilesPack::writeint(stream, cmpSize);
    ZlibFilesPack::writeint(stream, rawSize);
}

}  // namespace rf
