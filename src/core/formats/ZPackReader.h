#pragma once
// Reads a ZPack archive incrementally: bytes are handed to Next() as they arrive, and it reports when
// the header is complete and when each member's compressed bytes are complete. A member lying whole in
// the bytes handed in is given back in place; otherwise its bytes are collected.
//
// Every member's name goes through the shared name check when its turn comes; a refused name is an
// error naming it, so nothing is ever produced for it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/formats/ZPackTable.h"

namespace rf::core {

class ZPackReader {
  public:
    enum class EEvent : unsigned char {
        NeedInput,  // all bytes handed in are used; hand in more (or call Finish)
        Header,     // Table() is now valid
        Member,     // member MemberIndex() is complete: MemberBytes()
        Done,       // every member was reported; later bytes are ignored
    };

    ZPackReader();

    // Consumes bytes from the front of input up to the next event.
    EEvent Next(std::span<const std::uint8_t>& input);
    // The input has ended: a quiet no-op when the header never completed (as the client's reader),
    // an error ("Unexpected end of stream") when the header was read but members are missing.
    void Finish() const;
    void Reset();

    bool HasTable() const { return table_.has_value(); }
    const ZPackTable& Table() const { return *table_; }
    std::size_t MemberIndex() const { return index_; }
    const ZPackEntry& Member() const { return table_->entries[index_]; }
    // Valid until the next call; points into the caller's input when the member lay whole in it.
    std::span<const std::uint8_t> MemberBytes() const { return member_; }
    std::size_t HeaderBytesHeld() const { return headSize_; }

  private:
    std::vector<std::uint8_t> head_;  // MAX_INFO_SIZE bytes, allocated once
    std::size_t headSize_ = 0;
    std::optional<ZPackTable> table_;
    std::size_t index_ = 0;              // member being collected, or just reported
    bool reported_ = false;              // index_ was reported and the next member comes next
    std::vector<std::uint8_t> collect_;  // bytes of the member being collected
    std::vector<std::uint8_t> spare_;    // the last collected member, handed out
    std::span<const std::uint8_t> member_;
    bool done_ = false;
};

}  // namespace rf::core
