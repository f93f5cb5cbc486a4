#pragma once
// The download server's plain-text pack lists and the local pack record. A list is lines ended by
// "\n", fields split by "|", further fields ignored. Kinds and their fields:
//   script list: name | MD5
//   data list:   name | MD5 | size
//   image list:  name | MD5 of the decompressed file | decompressed size | size of the ".lz4" file
// The last field a kind uses is trimmed (so a "\r" before the line feed goes), MD5s are trimmed, sizes
// are signed 32-bit decimals. The local pack record is one "name|MD5" line per installed member.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rf::core {

enum class EPackListKind : unsigned char { Script, Data, Image };

struct PackLine {
    enum class EStatus : unsigned char { Ok, Empty, Short, BadNumber };
    EStatus status = EStatus::Empty;
    std::string name;  // as the list gives it (URLs use it untrimmed)
    std::string md5;   // trimmed
    std::int32_t size = 0;
    std::int32_t packedSize = 0;
};

class PackList {
  public:
    // Fields each kind needs.
    static int FieldCount(EPackListKind kind);
    // The lines of a list body: a body of n "\n" separators has n + 1 lines (the last may be empty).
    static std::vector<std::string_view> SplitLines(std::string_view body);
    static PackLine ParseLine(std::string_view line, EPackListKind kind);
    static std::vector<PackLine> Parse(std::string_view body, EPackListKind kind);
    // One line, without its line feed.
    static std::string FormatLine(const PackLine& line, EPackListKind kind);
    // The whole list, each line ended by "\n".
    static std::string Format(const std::vector<PackLine>& lines, EPackListKind kind);
    // Why a line was refused, for the log.
    static const char* StatusText(PackLine::EStatus status);
};

// The local pack record of an image list: names to MD5s, in order of first appearance.
class PackRecord {
  public:
    struct Entry {
        std::string name;
        std::string md5;
    };
    // Lines with an empty name or fewer than two fields are skipped; a later line replaces an earlier.
    static PackRecord Parse(std::string_view text);
    const std::vector<Entry>& Entries() const { return entries_; }
    // Whether a name occurred more than once in the parsed text.
    bool HadDuplicates() const { return duplicates_; }
    // The MD5 recorded for a name, or nullptr.
    const std::string* Find(std::string_view name) const;
    // One "name|MD5\n" line per entry.
    std::string Format() const;
    static std::string FormatLine(std::string_view name, std::string_view md5);

  private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t> index_;
    bool duplicates_ = false;
};

}  // namespace rf::core
