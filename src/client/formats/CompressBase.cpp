/*
 * Reads a ZPack archive held in memory: the header bytes are gathered and parsed into a member
 * table, then the members are taken in table order, their names checked, their compressed bytes
 * located and handed to the derived class to decompress. A resumable path and a direct path share
 * the same helpers and differ in how they decompress. The position lives in the object's counters,
 * not in the calls, so one object can read only one archive at a time. Both full extractions reset
 * that state before they start and when they end.
 */
#include "client/formats/CompressBase.h"

#include <algorithm>
#include <cstring>

#include "core/formats/FormatError.h"

namespace rf {
namespace {

// Leaves the reader ready for the next archive however the extraction ends: done, failed, or dropped
// by its scheduler half-way.
class ReadingScope {
  public:
    // The reset comes in as a member pointer because ResetReading is protected: CompressBase can
    // name it, this class cannot. The base must outlive the scope.
    explicit ReadingScope(CompressBase& base, void (CompressBase::*reset)()) : base_(base), reset_(reset) {}
    ~ReadingScope() { (base_.*reset_)(); }
    ReadingScope(const ReadingScope&) = delete;
    ReadingScope& operator=(const ReadingScope&) = delete;

  private:
    CompressBase& base_;
    void (CompressBase::*reset_)();
};

}  // namespace

CompressBase::CompressBase()
    : mBuffer(static_cast<std::size_t>(BUFFER_SIZE)),
      mHeadInfoBuffer(static_cast<std::size_t>(HEAD_INFO_BUFFER_SIZE)) {}

CompressBase::~CompressBase() = default;

std::uint8_t* CompressBase::Buffer() {
    // Dispose leaves the buffer empty, so its size is checked on each use. A pointer from an
    // earlier call is not valid after Dispose.
    if (mBuffer.size() != static_cast<std::size_t>(BUFFER_SIZE)) mBuffer.resize(BUFFER_SIZE);
    return mBuffer.data();
}

void CompressBase::Dispose() {
    mBuffer = {};
    mHeadInfoBuffer = {};
    mZPackHeader = {};
    mZFileInfoAy.reset();
    mDataWirte.reset();
    Clear();
}

// Only the counters go back to zero. The member table and any kept member bytes stay, so progress
// reads 0 after this even if the table is still there.
void CompressBase::Clear() {
    mHeadInfoSize = 0;
    mfrcvsz = 0;
    mDecompressCount = 0;
}

void CompressBase::ResetReading() {
    Clear();
    mDataWirte.reset();
}

float CompressBase::GetDecompressProgress() const {
    if (!mZFileInfoAy || mZFileInfoAy->empty()) return 0.0f;
    // With 3 of 12 members done this gives 0.25. The count grows only in EndMember, so a member
    // half-way through adds nothing.
    return static_cast<float>(mDecompressCount) / static_cast<float>(mZFileInfoAy->size());
}

std::string CompressBase::MemberDestination(const ZFileInfo& info) {
    // The name comes from the archive and becomes part of a path, so it is checked before the path
    // is built. The error carries a printable form of it.
    if (!core::ResourceNames::IsSafeMemberName(info.name)) {
        throw core::FormatError(core::REFUSED_NAME_PREFIX + core::ResourceNames::Printable(info.name));
    }
    mExtension = std::string(core::ResourceNames::ExtensionFor(info.name));
    // No separator is added: SavePath must already end with "/" if it names a folder.
    return SavePath + info.name + mExtension;
}

std::optional<std::span<const std::uint8_t>> CompressBase::CollectMember(const ZFileInfo& info,
                                                                         std::span<const std::uint8_t> data,
                                                                         std::size_t& off, std::size_t end) {
    // For a member of 100 bytes with 250 left in the region, take is 100 and the span is returned
    // in place. With only 60 left, those 60 are kept, mfrcvsz becomes 60 and nothing is returned.
    // A member of 0 bytes succeeds even in an empty region. `off` must not be past `end`.
    const auto missing = static_cast<std::size_t>(info.cmpSize - mfrcvsz);
    const std::size_t take = std::min(missing, end - off);
    if (take == missing && mfrcvsz == 0) {
        // The whole member lies in the region: it is read where it is.
        off += take;
        return data.subspan(off - take, take);
    }
    // The member's size is only a claim until its bytes are here: hold what is, reserve nothing more.
    if (!mDataWirte) mDataWirte.emplace();
    mDataWirte->insert(mDataWirte->end(), data.begin() + static_cast<std::ptrdiff_t>(off),
                       data.begin() + static_cast<std::ptrdiff_t>(off + take));
    off += take;
    mfrcvsz += static_cast<std::int32_t>(take);
    if (mfrcvsz != info.cmpSize) return std::nullopt;
    // This span points into mDataWirte, so it is valid only until EndMember or the next append.
    return std::span<const std::uint8_t>(*mDataWirte);
}

// Call this only after the member is decompressed, since its bytes may lie in mDataWirte, which is
// dropped here.
void CompressBase::EndMember() {
    mDataWirte.reset();
    mfrcvsz = 0;
    ++mDecompressCount;
}

// The archive is taken by value so that it lives in the coroutine's frame, where the nested
// routines can read it in place across steps.
engine::Enumerator CompressBase::DataReadAndDeCompress(std::vector<std::uint8_t> downloadData) {
    ResetReading();
    SavePath = DefaultSavePath() + "/";
    ReadingScope scope(*this, &CompressBase::ResetReading);
    co_yield ReadInfo(downloadData, 0, downloadData.size());
    // An archive that ends right after its header still owes its members: that is a cut archive, not
    // an empty one. An empty region lets the reader say so (and write the members that have no bytes).
    if (mZFileInfoAy && static_cast<std::size_t>(mDecompressCount) < mZFileInfoAy->size()) {
        co_yield ReadFile(downloadData, downloadData.size(), 0);
    }
}

bool CompressBase::CollectHeader(std::span<const std::uint8_t> data, std::size_t off, std::size_t len,
                                 std::size_t& fileOff, std::size_t& fileLen) {
    if (mHeadInfoBuffer.size() != static_cast<std::size_t>(HEAD_INFO_BUFFER_SIZE)) {
        mHeadInfoBuffer.resize(HEAD_INFO_BUFFER_SIZE);
    }
    // Takes no more than the header buffer has room for: with an empty buffer and 50000 bytes of
    // input, n is 10240.
    const std::size_t n = std::min(static_cast<std::size_t>(HEAD_INFO_BUFFER_SIZE - mHeadInfoSize), len);
    // An empty download may come without any storage behind it.
    if (n > 0) std::memcpy(mHeadInfoBuffer.data() + mHeadInfoSize, data.data() + off, n);
    mHeadInfoSize += static_cast<std::int32_t>(n);
    mZFileInfoAy = mZPackHeader.ReadInfos(mHeadInfoBuffer, 0, mHeadInfoSize);
    // While the buffer has room, a header that does not parse yet only means waiting for more
    // bytes; the next call parses again from the start of the buffer.
    if (!mZFileInfoAy) {
        if (mHeadInfoSize >= HEAD_INFO_BUFFER_SIZE) throw core::FormatError(core::READ_INFOS_ERROR_TEXT);
        return false;
    }
    // The header buffer may hold member bytes past the header; the region starts at the first byte of
    // member data in `data` itself.
    const auto held = static_cast<std::int64_t>(mHeadInfoSize);
    const auto infosSize = static_cast<std::int64_t>(mZPackHeader.infosSize);
    const auto rest = static_cast<std::int64_t>(len - n);
    if (infosSize >= held + rest) return false;
    // The sum is signed because infosSize - held is negative when the buffer ran past the header.
    // With off 0, len 50000 and a 300-byte header, held is 10240 and rest 39760, so fileOff is 300
    // and fileLen 49700. If 200 header bytes came earlier and 150 come now, held is 350, fileOff
    // is 100 and fileLen 50.
    fileOff = static_cast<std::size_t>(static_cast<std::int64_t>(off + n) + infosSize - held);
    fileLen = static_cast<std::size_t>(held + rest - infosSize);
    return true;
}

engine::Enumerator CompressBase::ReadInfo(std::span<const std::uint8_t> data, std::size_t off,
                                          std::size_t len) {
    std::size_t fileOff = 0, fileLen = 0;
    if (CollectHeader(data, off, len, fileOff, fileLen)) co_yield ReadFile(data, fileOff, fileLen);
}

engine::Enumerator CompressBase::ReadFile(std::span<const std::uint8_t> data, std::size_t off,
                                          std::size_t len) {
    const std::size_t end = off + len;
    while (mZFileInfoAy && static_cast<std::size_t>(mDecompressCount) < mZFileInfoAy->size()) {
        const ZFileInfo info = (*mZFileInfoAy)[static_cast<std::size_t>(mDecompressCount)];
        // The name is checked before the member's bytes are touched, so a refused one stops the
        // reading with nothing written for it; members before it are already extracted.
        std::string destination = MemberDestination(info);
        auto member = CollectMember(info, data, off, end);
        if (!member) throw core::FormatError(core::UNEXPECTED_END_TEXT);
        co_yield DecompressInPlace(*member, std::move(destination));
        EndMember();
    }
}

void CompressBase::DataReadAndDeCompressTest(std::span<const std::uint8_t> data,
                                             const std::string& savePath) {
    ResetReading();
    // Used exactly as given, unlike the resumable form, which adds the "/" itself.
    SavePath = savePath;
    try {
        ReadInfoTest(data, 0, data.size());
        if (mZFileInfoAy && static_cast<std::size_t>(mDecompressCount) < mZFileInfoAy->size()) {
            ReadFileTest(data, data.size(), 0);
        }
    } catch (...) {
        ResetReading();
        throw;
    }
    // Clearing the counters is enough here, as EndMember has already dropped the kept bytes of
    // each finished member.
    Clear();
}

void CompressBase::ReadInfoTest(std::span<const std::uint8_t> data, std::size_t off, std::size_t len) {
    std::size_t fileOff = 0, fileLen = 0;
    if (CollectHeader(data, off, len, fileOff, fileLen)) ReadFileTest(data, fileOff, fileLen);
}

void CompressBase::ReadFileTest(std::span<const std::uint8_t> data, std::size_t off, std::size_t len) {
    const std::size_t end = off + len;
    while (mZFileInfoAy && static_cast<std::size_t>(mDecompressCount) < mZFileInfoAy->size()) {
        const ZFileInfo& info = (*mZFileInfoAy)[static_cast<std::size_t>(mDecompressCount)];
        std::string destination = MemberDestination(info);
        auto member = CollectMember(info, data, off, end);
        if (!member) throw core::FormatError(core::UNEXPECTED_END_TEXT);
        // The direct form reports failure by its result, so it is turned into an exception naming
        // the member, which also keeps EndMember from counting it.
        if (!DecompressCheck(*member, destination)) {
            throw core::FormatError(core::DECOMPRESS_ERROR_PREFIX + info.name);
        }
        EndMember();
    }
}

}  // namespace rf
