/*
 * Turns arriving bytes into a sequence of events: the header, then one event per member, then
 * Done. Next() gathers bytes in head_ until ZPackTable::Parse succeeds, moves what it read past
 * the header into collect_, and from then on cuts members by the compressed sizes in the table.
 * The caller repeats the call with the remaining input until it gets NeedInput or Done, and calls
 * Finish() when the stream ends.
 */
#include "core/formats/ZPackReader.h"

#include <algorithm>
#include <cstring>

#include "core/formats/FormatError.h"
#include "core/formats/ResourceNames.h"

namespace rf::core {

ZPackReader::ZPackReader() : head_(static_cast<std::size_t>(ZPackTable::MAX_INFO_SIZE)) {}

void ZPackReader::Reset() {
    headSize_ = 0;
    table_.reset();
    index_ = 0;
    reported_ = false;
    collect_.clear();
    member_ = {};
    done_ = false;
}

ZPackReader::EEvent ZPackReader::Next(std::span<const std::uint8_t>& input) {
    member_ = {};
    if (done_) {
        input = input.subspan(input.size());
        return EEvent::Done;
    }
    if (!table_) {
        std::size_t n = std::min(head_.size() - headSize_, input.size());
        std::memcpy(head_.data() + headSize_, input.data(), n);
        headSize_ += n;
        input = input.subspan(n);
        table_ = ZPackTable::Parse(std::span<const std::uint8_t>(head_.data(), headSize_));
        if (!table_) {
            // head_ is as large as the largest header accepted, so once it is full no further byte
            // could complete the table.
            if (headSize_ == head_.size()) throw FormatError(READ_INFOS_ERROR_TEXT);
            return EEvent::NeedInput;
        }
        // Bytes past the header that were copied belong to the members: hand them back.
        std::size_t extra = headSize_ - static_cast<std::size_t>(table_->infosSize);
        if (extra > 0) {
            collect_.assign(head_.data() + table_->infosSize, head_.data() + headSize_);
            headSize_ = static_cast<std::size_t>(table_->infosSize);
        }
        index_ = 0;
        reported_ = false;
        return EEvent::Header;
    }
    // Advancing waits for this call so that MemberIndex() and Member() still describe the reported
    // member while the caller uses it.
    if (reported_) {
        ++index_;
        reported_ = false;
    }
    if (index_ >= table_->entries.size()) {
        done_ = true;
        input = input.subspan(input.size());
        return EEvent::Done;
    }
    const ZPackEntry& e = table_->entries[index_];
    if (!ResourceNames::IsSafeMemberName(e.name)) {
        throw FormatError(REFUSED_NAME_PREFIX + ResourceNames::Printable(e.name));
    }
    const auto want = static_cast<std::size_t>(e.cmpSize);
    // Bytes in collect_ come before the input, so the in-place path needs collect_ empty. A member
    // of size 0 is reported here even when input is empty.
    if (collect_.empty() && input.size() >= want) {
        member_ = input.first(want);
        input = input.subspan(want);
        reported_ = true;
        return EEvent::Member;
    }
    if (collect_.size() < want) {
        std::size_t take = std::min(want - collect_.size(), input.size());
        collect_.insert(collect_.end(), input.begin(), input.begin() + static_cast<std::ptrdiff_t>(take));
        input = input.subspan(take);
        if (collect_.size() < want) return EEvent::NeedInput;
    }
    if (collect_.size() == want) {
        // The swap keeps the bytes alive for member_ and lets both buffers reuse their storage.
        std::swap(collect_, spare_);
        collect_.clear();
    } else {
        // Only the header's read-ahead can hold more than this member.
        spare_.assign(collect_.begin(), collect_.begin() + static_cast<std::ptrdiff_t>(want));
        collect_.erase(collect_.begin(), collect_.begin() + static_cast<std::ptrdiff_t>(want));
    }
    member_ = spare_;
    reported_ = true;
    return EEvent::Member;
}

void ZPackReader::Finish() const {
    if (!table_ || done_) return;
    // A member already reported counts as finished, even if Next() was not called again to return
    // Done.
    std::size_t next = reported_ ? index_ + 1 : index_;
    if (next < table_->entries.size()) throw FormatError(UNEXPECTED_END_TEXT);
}

}  // namespace rf::core
