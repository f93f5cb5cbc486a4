/*
 * Parses and formats the text lists of packs and the record of installed ones. SplitLines cuts a
 * body into views, which both PackList::Parse and PackRecord::Parse work through. The list parser
 * keeps bad lines and marks them with a status, whereas the record parser drops unusable lines and
 * merges repeated names through index_, which maps a name to its position in entries_.
 */
#include "core/formats/PackList.h"

#include <charconv>

#include "core/text/Encoding.h"

namespace rf::core {
namespace {

// Accepts a signed decimal with surrounding white space. from_chars does not take a leading plus
// sign, so it is removed first. The whole text must be consumed and the value must fit: "12x" and
// "3000000000" both fail. After a failure out may still have been written, as "12x" leaves 12
// there, so callers must go by the result.
bool ParseInt32(std::string_view text, std::int32_t& out) {
    text = TrimWhiteSpace(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

int PackList::FieldCount(EPackListKind kind) {
    switch (kind) {
        case EPackListKind::Script:
            return 2;
        case EPackListKind::Data:
            return 3;
        case EPackListKind::Image:
            return 4;
    }
    return 2;
}

// The views point into body, which must outlive them. "a\n" gives "a" and an empty line; an empty
// body gives one empty line.
std::vector<std::string_view> PackList::SplitLines(std::string_view body) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = body.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(body.substr(start));
            return lines;
        }
        lines.push_back(body.substr(start, end - start));
        start = end + 1;
    }
}

PackLine PackList::ParseLine(std::string_view line, EPackListKind kind) {
    PackLine out;
    // Only a line of no characters counts as Empty. A lone "\r" goes on and ends as Short, with
    // "\r" as its name.
    if (line.empty()) return out;
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    const int need = FieldCount(kind);
    // Stops once the kind has its fields, so a script line "a|b|c" yields "a" and "b" and the rest
    // is never looked at.
    while (static_cast<int>(fields.size()) < need) {
        std::size_t end = line.find('|', start);
        if (end == std::string_view::npos) {
            fields.push_back(line.substr(start));
            break;
        }
        fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    // At least one field was pushed, even for a line without a bar, so fields[0] exists here.
    if (static_cast<int>(fields.size()) < need) {
        out.status = PackLine::EStatus::Short;
        out.name = std::string(fields[0]);
        return out;
    }
    out.name = std::string(fields[0]);
    out.md5 = std::string(TrimWhiteSpace(fields[1]));
    out.status = PackLine::EStatus::Ok;
    // A bad number only changes the status: name and md5 stay filled in. Nothing sets Ok again, so
    // one bad size is enough to mark an image line.
    if (kind != EPackListKind::Script) {
        if (!ParseInt32(fields[2], out.size)) out.status = PackLine::EStatus::BadNumber;
    }
    if (kind == EPackListKind::Image) {
        if (!ParseInt32(fields[3], out.packedSize)) out.status = PackLine::EStatus::BadNumber;
    }
    return out;
}

// Gives one result per line, bad ones included, so positions match line numbers. A body ending in
// a line feed therefore adds a final Empty entry.
std::vector<PackLine> PackList::Parse(std::string_view body, EPackListKind kind) {
    std::vector<PackLine> out;
    for (std::string_view line : SplitLines(body)) out.push_back(ParseLine(line, kind));
    return out;
}

std::string PackList::FormatLine(const PackLine& line, EPackListKind kind) {
    std::string out = line.name + "|" + line.md5;
    if (kind != EPackListKind::Script) out += "|" + std::to_string(line.size);
    if (kind == EPackListKind::Image) out += "|" + std::to_string(line.packedSize);
    return out;
}

std::string PackList::Format(const std::vector<PackLine>& lines, EPackListKind kind) {
    std::string out;
    for (const PackLine& line : lines) out += FormatLine(line, kind) + "\n";
    return out;
}

const char* PackList::StatusText(PackLine::EStatus status) {
    switch (status) {
        case PackLine::EStatus::Ok:
            return "ok";
        case PackLine::EStatus::Empty:
            return "empty line";
        case PackLine::EStatus::Short:
            return "fewer fields than the list uses";
        case PackLine::EStatus::BadNumber:
            return "a size that is not a 32-bit decimal";
    }
    return "bad line";
}

PackRecord PackRecord::Parse(std::string_view text) {
    PackRecord record;
    for (std::string_view line : PackList::SplitLines(text)) {
        std::size_t bar = line.find('|');
        if (bar == std::string_view::npos) continue;
        std::string_view name = line.substr(0, bar);
        if (name.empty()) continue;
        std::string_view md5 = line.substr(bar + 1);
        // Without a second bar find returns npos, and substr then keeps the whole rest.
        md5 = md5.substr(0, md5.find('|'));
        std::string md5Text(TrimWhiteSpace(md5));
        // The index offered is the position the new entry is about to take, so the push below must
        // follow directly. For "a|1", "b|2", "a|3" the entries become a with 3, then b with 2: the
        // repeated name keeps its first place and takes the last MD5.
        auto [it, fresh] = record.index_.try_emplace(std::string(name), record.entries_.size());
        if (fresh) {
            record.entries_.push_back({std::string(name), std::move(md5Text)});
        } else {
            record.duplicates_ = true;
            record.entries_[it->second].md5 = std::move(md5Text);
        }
    }
    return record;
}

// The pointer refers into the record's own entries, so it must not outlive the record.
const std::string* PackRecord::Find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &entries_[it->second].md5;
}

std::string PackRecord::Format() const {
    std::string out;
    for (const Entry& e : entries_) out += FormatLine(e.name, e.md5);
    return out;
}

std::string PackRecord::FormatLine(std::string_view name, std::string_view md5) {
    std::string out;
    out.reserve(name.size() + md5.size() + 2);
    out.append(name).append("|").append(md5).append("\n");
    return out;
}

}  // namespace rf::core
