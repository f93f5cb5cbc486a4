/*
 * Stores a label's settings and estimates the room its text needs. Setters skip equal values, then
 * pass through Changed, which marks the drawing dirty and, where the size may be affected, the
 * layout too. The layout getters in the class call the two estimates, which are worked out afresh
 * from the text each time. Width is found by decoding the UTF-8 into code points, height by
 * counting line breaks.
 */
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace rf::engine {
namespace {

// One code point from UTF-8 at i (advancing i); a bad byte counts as one narrow character.
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
    // Unsigned, since a plain char may be negative above 0x7F and would break the comparisons and
    // shifts.
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits tell how many bytes follow: 110 means one, 1110 two, 11110 three.
    // Anything else above 0x7F cannot start a character.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the string is also taken as a single byte. Since i moves on
    // in both branches, the caller's loop must end.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return b;
    }
    // The mask keeps the lead byte's payload, and each following byte adds six bits: E4 BD A0 goes
    // 0x4, 0x13D, 0x4F60.
    char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

bool IsWide(char32_t cp) {
    return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
           (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
           (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

}  // namespace

std::unique_ptr<Component> Text::Clone() const {
    return std::unique_ptr<Component>(new Text(*this));
}

void Text::DumpState(nlohmann::json& out) const {
    Graphic::DumpState(out);
    out["text"] = text_;
    out["fontSize"] = fontSize_;
    out["alignment"] = static_cast<int>(alignment_);
}

void Text::Changed(bool layout) {
    SetDrawDirty();
    if (layout) SetLayoutDirty();
}

void Text::SetText(std::string value) {
    if (text_ == value) return;
    text_ = std::move(value);
    Changed(true);
}

void Text::SetFont(std::string value) {
    if (font_ == value) return;
    font_ = std::move(value);
    Changed(true);
}

void Text::SetFontSize(int value) {
    // Clamped before the comparison, so a negative size on a label already at 0 changes nothing.
    value = std::max(0, value);
    if (fontSize_ == value) return;
    fontSize_ = value;
    Changed(true);
}

void Text::SetFontStyle(EFontStyle value) {
    if (fontStyle_ == value) return;
    fontStyle_ = value;
    Changed(true);
}

void Text::SetAlignment(ETextAnchor value) {
    if (alignment_ == value) return;
    alignment_ = value;
    // Alignment plays no part in the estimated size, so only the drawing is marked.
    Changed(false);
}

void Text::SetLineSpacing(float value) {
    if (lineSpacing_ == value) return;
    lineSpacing_ = value;
    Changed(true);
}

void Text::SetSupportRichText(bool value) {
    if (supportRichText_ == value) return;
    supportRichText_ = value;
    Changed(true);
}

void Text::SetHorizontalOverflow(EHorizontalWrapMode value) {
    if (horizontalOverflow_ == value) return;
    horizontalOverflow_ = value;
    Changed(true);
}

void Text::SetVerticalOverflow(EVerticalWrapMode value) {
    if (verticalOverflow_ == value) return;
    verticalOverflow_ = value;
    Changed(true);
}

void Text::SetResizeTextForBestFit(bool value) {
    if (bestFit_ == value) return;
    bestFit_ = value;
    Changed(true);
}

float Text::EstimatedWidth() const {
    float size = static_cast<float>(fontSize_);
    float widest = 0, line = 0;
    bool inTag = false;
    for (std::size_t i = 0; i < text_.size();) {
        char32_t cp = NextCodePoint(text_, i);
        if (cp == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        // Rich-text tags take no room.
        if (supportRichText_ && cp == '<') inTag = true;
        // Both brackets are skipped along with what is between them: at size 14, "a<b>c" counts
        // only a and c, 7 + 7 = 14.
        if (inTag) {
            if (cp == '>') inTag = false;
            continue;
        }
        line += IsWide(cp) ? size : size * 0.5f;
    }
    // The last line has no line break to record it, so it is compared here.
    return std::max(widest, line);
}

float Text::EstimatedHeight() const {
    if (text_.empty()) return 0;
    // One more line than there are breaks: "a\nb" at size 14 with spacing 1.5 gives 2 * 14 * 1.5 =
    // 42. Lines made by wrapping are not counted.
    auto lines = static_cast<float>(std::count(text_.begin(), text_.end(), '\n') + 1);
    return lines * static_cast<float>(fontSize_) * lineSpacing_;
}

}  // namespace rf::engine
