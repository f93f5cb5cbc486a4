#pragma once
// A status line at the bottom of a terminal: one line of text redrawn in place (carriage return, the
// text, erase to the end of the line), cut to the terminal's width so it never wraps. The terminal log
// sink owns it and writes every log line through it: the status line is erased, the log line written,
// and the status line drawn again below it, so the log scrolls above an always-current line. When the
// output is not a terminal the line is off: log lines pass through unchanged and nothing else is
// written.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace rf::engine {

class ProgressLine {
  public:
    // Redraws of a changed text come at most this often; log lines always redraw at once.
    static constexpr double MIN_REDRAW_SECONDS = 0.1;
    // Columns assumed when the terminal does not say.
    static constexpr int DEFAULT_COLUMNS = 80;

    // Draws on fd when it is a terminal. clock gives seconds (any origin); null: the steady clock.
    explicit ProgressLine(int fd = 2, std::function<double()> clock = {});
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    // Erases the line, so the terminal is left clean.
    ~ProgressLine();

    bool Active() const { return active_; }
    // The text to show ("" hides the line). A change is drawn at once unless the last draw was less
    // than MIN_REDRAW_SECONDS ago; then the next call after that draws the latest text.
    void Set(std::string_view text);
    // Erases the line now and forgets its text.
    void Clear();
    // Writes whole lines (each ended by "\n") above the status line.
    void WriteAbove(std::string_view lines);
    // What the line shows now ("" when hidden).
    std::string Shown() const;

    // The text as one line of at most columns cells: control characters become spaces, East Asian
    // wide characters take two cells, and a cut text ends in "~".
    static std::string Fit(std::string_view text, int columns);
    // Terminal cells the UTF-8 text takes.
    static int Width(std::string_view text);

  private:
    double Now() const;
    int Columns() const;
    void Draw();
    void Erase();
    void Put(std::string_view bytes) const;

    mutable std::mutex mutex_;
    int fd_;
    bool active_;
    std::function<double()> clock_;
    std::string text_;      // the latest text asked for
    std::string shown_;     // what is on the screen ("" when nothing is)
    bool pending_ = false;  // text_ is not what the screen shows yet
    double lastDraw_ = 0;
    bool drawnOnce_ = false;
};

}  // namespace rf::engine
