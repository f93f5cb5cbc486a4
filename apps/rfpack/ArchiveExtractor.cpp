#include "ArchiveExtractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <system_error>
#include <vector>

#include "core/formats/ChunkStreamReader.h"
#include "core/formats/FormatError.h"
#include "core/formats/ResourceNames.h"
#include "core/formats/ZPackTable.h"
#include "engine/AtomicFile.h"

namespace rfpack {
namespace {

using rf::core::FormatError;

class ArchiveFile {
  public:
    explicit ArchiveFile(const std::filesystem::path& path) : path_(path.string()) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path_);
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            int err = errno;
            ::close(fd_);
            throw std::system_error(err, std::generic_category(), "cannot read " + path_);
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~ArchiveFile() { ::close(fd_); }
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // Fills dst as far as the file goes; gives the bytes read.
    std::size_t Read(std::uint8_t* dst, std::size_t n) {
        std::size_t got = 0;
        while (got < n) {
            ssize_t r = ::read(fd_, dst + got, n - got);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) throw std::system_error(errno, std::generic_category(), "cannot read " + path_);
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        offset_ += got;
        return got;
    }
    // Bytes not read yet, by the file's size when it was opened.
    std::uint64_t Left() const { return size_ - std::min(size_, offset_); }

  private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t offset_ = 0;
};

// Where the member bytes come from: first what the header read took past the header, then the file.
class MemberBytes {
  public:
    MemberBytes(ArchiveFile& file, std::vector<std::uint8_t> carry)
        : file_(file), carry_(std::move(carry)), piece_(ArchiveExtractor::PIECE_SIZE) {}

    std::uint64_t Left() const { return (carry_.size() - carryAt_) + file_.Left(); }

    // The next piece of at most `max` bytes; empty once the archive has ended.
    std::span<const std::uint8_t> Next(std::size_t max) {
        if (carryAt_ < carry_.size()) {
            std::size_t n = std::min(max, carry_.size() - carryAt_);
            carryAt_ += n;
            return std::span<const std::uint8_t>(carry_).subspan(carryAt_ - n, n);
        }
        std::size_t n = file_.Read(piece_.data(), std::min(max, piece_.size()));
        return std::span<const std::uint8_t>(piece_).first(n);
    }

  private:
    ArchiveFile& file_;
    std::vector<std::uint8_t> carry_;
    std::size_t carryAt_ = 0;
    std::vector<std::uint8_t> piece_;
};

// Decodes one member's chunk stream into its file as its compressed bytes are handed in.
void ExtractMember(MemberBytes& bytes, std::uint64_t cmpSize, const std::filesystem::path& destination) {
    rf::core::ChunkStreamReader reader;
    rf::engine::AtomicFileWriter out(destination);
    auto drain = [&] {
        for (auto view = reader.ReadView(ArchiveExtractor::PIECE_SIZE); !view.empty();
             view = reader.ReadView(ArchiveExtractor::PIECE_SIZE)) {
            out.Write(view);
        }
    };
    std::uint64_t left = cmpSize;
    while (left > 0) {
        auto piece =
            bytes.Next(static_cast<std::size_t>(std::min<std::uint64_t>(left, ArchiveExtractor::PIECE_SIZE)));
        if (piece.empty())
            throw FormatError(rf::core::UNEXPECTED_END_TEXT);  // checked before; the file shrank
        left -= piece.size();
        reader.Feed(piece);
        drain();
    }
    reader.EndInput();
    drain();
    out.Commit();
}

}  // namespace

void ArchiveExtractor::Extract(const std::filesystem::path& archive, const std::filesystem::path& folder) {
    ArchiveFile file(archive);
    std::vector<std::uint8_t> head(static_cast<std::size_t>(rf::core::ZPackTable::MAX_INFO_SIZE));
    head.resize(file.Read(head.data(), head.size()));
    auto table = rf::core::ZPackTable::Parse(head);
    if (!table) {
        if (head.size() == static_cast<std::size_t>(rf::core::ZPackTable::MAX_INFO_SIZE)) {
            throw FormatError(rf::core::READ_INFOS_ERROR_TEXT);
        }
        throw FormatError("archive ends inside its header");
    }
    MemberBytes bytes(file, std::vector<std::uint8_t>(head.begin() + table->infosSize, head.end()));
    for (const auto& e : table->entries) {
        if (!rf::core::ResourceNames::IsSafeMemberName(e.name)) {
            throw FormatError(rf::core::REFUSED_NAME_PREFIX + rf::core::ResourceNames::Printable(e.name));
        }
        // As the client does: a member whose bytes are not all there is not started.
        if (bytes.Left() < static_cast<std::uint64_t>(e.cmpSize))
            throw FormatError(rf::core::UNEXPECTED_END_TEXT);
        auto destination = folder / (e.name + std::string(rf::core::ResourceNames::ExtensionFor(e.name)));
        try {
            ExtractMember(bytes, static_cast<std::uint64_t>(e.cmpSize), destination);
        } catch (const std::exception& error) {
            // The message stays one line whatever the name holds.
            const bool plain = e.name.find_first_of(std::string("\t\n\r\x1b", 4)) == std::string::npos;
            throw FormatError(rf::core::DECOMPRESS_ERROR_PREFIX +
                              (plain ? e.name : rf::core::ResourceNames::Printable(e.name)) + ": " +
                              error.what());
        }
    }
}

}  // namespace rfpack
