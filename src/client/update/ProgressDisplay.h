#pragma once
// The update's progress on the terminal: once a frame, the loading screen's text and bar, the byte
// counters of the download queues and the rate at which the web transfers receive go to the run's
// status line as one line, for example
//     載入遊戲 (42%)... [####      ]  images 1.2 MiB / 5.0 MiB  640.0 KiB/s
// It only runs when the run logs to a terminal; the line is empty (hidden) while nothing downloads.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rf::engine {
class Engine;
}

namespace rf {

class ProgressDisplay {
  public:
    struct Counters {
        std::int64_t bytes = 0;
        std::int64_t total = 0;
    };
    using CounterSource = std::function<Counters()>;

    static constexpr double RATE_WINDOW_SECONDS = 2.0;
    static constexpr int BAR_CELLS = 10;

    // The run's display, kept in the client's context.
    static ProgressDisplay& Current();
    // Feeds the run's status line at the end of every frame when it draws on a terminal; the image and
    // bundle queues' counters are on it from the start.
    static void Start(engine::Engine& engine);
    // Adds a download queue to the line, shown as "label bytes / total" while its total is above 0.
    void AddQueue(std::string label, CounterSource counters);

    // The line for the run's state at time now (seconds), given the web client's received bytes and
    // its transfers in flight; "" when nothing is going on.
    std::string Compose(double now, std::uint64_t webBytes, std::size_t activeTransfers);

    // "512 B", "1.5 KiB", "12.0 MiB", "1.2 GiB".
    static std::string FormatBytes(double bytes);
    // "[#####     ]" of BAR_CELLS cells for a value from 0 to 1.
    static std::string Bar(float value);

  private:
    double Rate(double now, std::uint64_t webBytes);

    std::vector<std::pair<std::string, CounterSource>> queues_;
    std::deque<std::pair<double, std::uint64_t>> samples_;
};

}  // namespace rf
