#pragma once
// rfpack's ZPack extraction: the members come out as the client extracts them (the same names,
// extensions, checks, order and error texts), but the archive is read from its file in bounded pieces
// and each member is decoded as its bytes arrive, so the tool holds about one piece and one chunk at a
// time, however large the archive or its members.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace rfpack {

class ArchiveExtractor {
  public:
    static constexpr std::size_t PIECE_SIZE = 1u << 20;

    // Throws core::FormatError with the reader's texts: "ReadInfos Info Error", a refused name,
    // "Unexpected end of stream" for a member cut short, "Decompress Error : NAME" followed by ": " and
    // the cause for a member that does not decode or cannot be written; and "archive ends inside its
    // header" (the client ends such an archive quietly, a tool says so). std::system_error when the
    // archive cannot be read. Members before the failing one stay extracted.
    static void Extract(const std::filesystem::path& archive, const std::filesystem::path& folder);
};

}  // namespace rfpack
