#include "engine/ProgressLine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

namespace rf::engine {
namespace {

// Back to the start of the line and erase it to the end.
constexpr std::string_view ERASE = "\r\x1b[K";

// One code point from UTF-8 at text[i], advancing i; a malformed byte reads as itself.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return lead;
    }
    std::uint32_t cp = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return lead;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return cp;
}

int CellsOf(std::uint32_t cp) {
    if (cp >= 0x0300 && cp <= 0x036F) return 0;  // combining marks sit on the cell before
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) ||
                      (cp >= 0x3041 && cp <= 0x33FF) || (cp >= 0x3400 && cp <= 0x4DBF) ||
                      (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
                      (cp >= 0x1F900 && cp <= 0x1F9FF) || (cp >= 0x20000 && cp <= 0x3FFFD);
    return wide ? 2 : 1;
}

}  // namespace

ProgressLine::ProgressLine(int fd, std::function<double()> clock)
    : fd_(fd), active_(::isatty(fd) != 0), clock_(std::move(clock)) {}

ProgressLine::~ProgressLine() {
    Clear();
}

double ProgressLine::Now() const {
    if (clock_) return clock_();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int ProgressLine::Columns() const {
    winsize size{};
    if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return DEFAULT_COLUMNS;
}

void ProgressLine::Put(std::string_view bytes) const {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;  // a terminal that went away: nothing sensible left to do with the text
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ProgressLine::Draw() {
    // One cell short of the width: writing the last column makes some terminals wrap at once.
    std::string line = text_.empty() ? std::string() : Fit(text_, Columns() - 1);
    if (line.empty()) {
        Erase();
        return;
    }
    std::string out(ERASE);
    out += line;
    Put(out);
    shown_ = std::move(line);
    lastDraw_ = Now();
    drawnOnce_ = true;
    pending_ = false;
}

void ProgressLine::Erase() {
    if (shown_.empty()) return;
    Put(ERASE);
    shown_.clear();
}

void ProgressLine::Set(std::string_view text) {
    if (!active_) return;
    std::lock_guard lock(mutex_);
    if (text != text_) {
        text_ = std::string(text);
        pending_ = true;
    }
    if (!pending_) return;
    if (text_.empty()) {
        Erase();
        pending_ = false;
        return;
    }
    // Too soon: the screen keeps the older text until a later call.
    if (drawnOnce_ && Now() - lastDraw_ < MIN_REDRAW_SECONDS) return;
    Draw();
}

void ProgressLine::Clear() {
    if (!active_) return;
    std::lock_guard lock(mutex_);
    text_.clear();
    pending_ = false;
    Erase();
}

void ProgressLine::WriteAbove(std::string_view lines) {
    if (!active_) {
        Put(lines);
        return;
    }
    std::lock_guard lock(mutex_);
    // One write for erase, log line and redraw, so the terminal never shows the line half-drawn.
    std::string out;
    if (!shown_.empty()) out += ERASE;
    out += lines;
    if (!text_.empty()) {
        // The latest text: a redraw the rate limit held back shows now.
        shown_ = Fit(text_, Columns() - 1);
        out += shown_;
        pending_ = false;
    } else {
        shown_.clear();
    }
    Put(out);
}

std::string ProgressLine::Shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
}

int ProgressLine::Width(std::string_view text) {
    int cells = 0;
    for (std::size_t i = 0; i < text.size();) cells += CellsOf(NextCodePoint(text, i));
    return cells;
}

std::string ProgressLine::Fit(std::string_view text, int columns) {
    if (columns <= 0) return {};
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) clean.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
    if (Width(clean) <= columns) return clean;
    // Keep whole characters up to one cell short, then mark the cut.
    std::string out;
    int cells = 0;
    for (std::size_t i = 0; i < clean.size();) {
        std::size_t start = i;
        int w = CellsOf(NextCodePoint(clean, i));
        if (cells + w > columns - 1) break;
        cells += w;
        out.append(clean, start, i - start);
    }
    out.push_back('~');
    return out;
}

}  // namespace rf::engine
