/*
 * Builds a line of progress text and hands it to the run's status line. Start registers the two
 * download queues and an end-of-frame hook; the hook calls Compose, which pulls each queue's
 * counters through its callback and gets the receive speed from Rate. Rate keeps its samples in
 * the display between calls, so Compose changes state and expects times that do not run backwards.
 */
#include "client/update/ProgressDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "client/context/ClientContext.h"
#include "client/update/MvResourceManager.h"
#include "client/update/RMSPackedLoad.h"
#include "client/update/RMSWebLoad.h"
#include "engine/Engine.h"
#include "engine/FramePhase.h"
#include "engine/GameObject.h"
#include "engine/ProgressLine.h"
#include "engine/Time.h"
#include "engine/WebClient.h"

namespace rf {

ProgressDisplay& ProgressDisplay::Current() {
    return ClientContext::Current().Get<ProgressDisplay>();
}

void ProgressDisplay::Start(engine::Engine& engine) {
    engine::ProgressLine* line = engine.StatusLine();
    // Off the terminal nothing is drawn, so nothing needs composing either.
    if (!line || !line->Active()) return;
    ProgressDisplay& display = Current();
    // The callback looks the queue up on each call, so the display holds no reference to it.
    display.AddQueue("images", [] {
        const RMSPackedLoad& queue = RMSPackedLoad::Instance();
        return Counters{queue.downloadedSize, queue.totalDownloadSize};
    });
    display.AddQueue("bundles", [] {
        const RMSWebLoad& queue = RMSWebLoad::Instance();
        return Counters{queue.downloadedSize, queue.totalDownloadSize};
    });
    // The hook keeps the line pointer and a reference to the engine, so both must live as long as
    // it can run.
    engine.AddHook(engine::EFramePhase::EndOfFrame, [line, &engine] {
        engine::WebClient& web = engine.Web();
        line->Set(
            Current().Compose(engine::Time::realtimeSinceStartup(), web.BytesReceived(), web.ActiveCount()));
    });
}

void ProgressDisplay::AddQueue(std::string label, CounterSource counters) {
    queues_.emplace_back(std::move(label), std::move(counters));
}

// The first division comes before the loop, so unit 0 is KiB: 3145728 becomes 3072, then 3 with
// unit 1, giving "3.0 MiB". The limit on unit keeps the index inside UNITS, so larger values stay
// in TiB.
std::string ProgressDisplay::FormatBytes(double bytes) {
    static constexpr const char* UNITS[] = {"KiB", "MiB", "GiB", "TiB"};
    char text[32];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%.0f B", std::max(0.0, bytes));
        return text;
    }
    int unit = 0;
    bytes /= 1024;
    while (bytes >= 1024 && unit < 3) {
        bytes /= 1024;
        ++unit;
    }
    std::snprintf(text, sizeof text, "%.1f %s", bytes, UNITS[unit]);
    return text;
}

// Clamping first keeps both cell counts from going negative, which the casts would turn into huge
// lengths. A value of 0.42 gives floor(4.2) = 4 filled cells and 6 blanks.
std::string ProgressDisplay::Bar(float value) {
    if (!(value >= 0)) value = 0;  // NaN too
    value = std::min(value, 1.0f);
    const int filled = static_cast<int>(std::floor(value * BAR_CELLS));
    std::string bar = "[";
    bar.append(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(BAR_CELLS - filled), ' ');
    bar.push_back(']');
    return bar;
}

// Average bytes per second since the oldest kept sample, or -1 while there is no usable figure. At
// least two samples stay, so after a long gap between frames the span still reaches back to the
// previous one. 1048576 bytes over 2 seconds give 524288.
double ProgressDisplay::Rate(double now, std::uint64_t webBytes) {
    samples_.emplace_back(now, webBytes);
    while (samples_.size() > 2 && now - samples_.front().first > RATE_WINDOW_SECONDS) samples_.pop_front();
    const auto& [firstTime, firstBytes] = samples_.front();
    const double span = now - firstTime;
    // Too short a span says more about the frame than about the network.
    if (span < 0.25 || webBytes < firstBytes) return -1;
    return static_cast<double>(webBytes - firstBytes) / span;
}

std::string ProgressDisplay::Compose(double now, std::uint64_t webBytes, std::size_t activeTransfers) {
    // Sampled before the early return below, so idle frames also feed the window and a new
    // transfer has a baseline.
    const double rate = Rate(now, webBytes);
    const bool updatingScripts =
        !MvResourceManager::luaInitialized() && !MvResourceManager::loadingText().empty();
    std::string queues;
    for (const auto& [label, source] : queues_) {
        const Counters c = source();
        if (c.total <= 0) continue;
        queues += "  " + label + " " + FormatBytes(static_cast<double>(c.bytes)) + " / " +
                  FormatBytes(static_cast<double>(c.total));
    }
    if (!updatingScripts && queues.empty() && activeTransfers == 0) return {};

    std::string line;
    // The loading screen's text and bar, while the screen is up (or there is no screen to ask).
    MvResourceManager* manager = MvResourceManager::instance;
    engine::GameObject* screen = manager ? manager->uiLoading.Get() : nullptr;
    const bool screenUp = !manager || !screen || screen->activeInHierarchy();
    if (screenUp && !MvResourceManager::loadingText().empty())
        line = MvResourceManager::loadingText() + " " + Bar(MvResourceManager::loadingValue());
    line += queues;
    // A rate of 0 is still shown, as "0 B/s"; the -1 of an unknown rate is left out.
    if (rate >= 0) line += "  " + FormatBytes(rate) + "/s";
    // Leading separators of a line without the loading part.
    line.erase(0, line.find_first_not_of(' '));
    return line;
}

}  // namespace rf
