/*
 * Checks how long services live in their container and how static calls reach them. The first test
 * lets each service write to a journal that outlives the container, so the order of building and
 * teardown can be compared afterwards. The second runs two engines one after the other and looks
 * at what static calls see before, during and after each.
 */
#include "engine/Services.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/LogService.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace rf::engine {
namespace {

struct Journal {
    std::vector<std::string> lines;
};

// Each service notes its birth and death, and checks that the one built before it is still there.
template <int N>
struct Noted {
    Noted(Journal& j, Services& s) : journal(j), services(s) { journal.lines.push_back("build " + Name()); }
    // This runs while the container is being destroyed, so lookup must still work then. The
    // constexpr condition keeps Noted<-1> from being looked up for N = 0.
    ~Noted() {
        if constexpr (N > 0) {
            EXPECT_NE(services.Find<Noted<N - 1>>(), nullptr) << "torn down out of order";
        }
        journal.lines.push_back("tear down " + Name());
    }
    static std::string Name() { return std::to_string(N); }
    Journal& journal;
    Services& services;
};

TEST(ServicesTest, BuiltInOrderTornDownInReverseAndFoundByType) {
    Journal journal;
    {
        Services services;
        services.Add<Noted<0>>(journal, services);
        services.Add<Noted<1>>(journal, services);
        services.Add<Noted<2>>(journal, services);
        EXPECT_EQ(services.Count(), 3u);
        EXPECT_EQ(&services.Get<Noted<1>>().services, &services);
        EXPECT_EQ(services.Find<Journal>(), nullptr);
        EXPECT_THROW(services.Get<Journal>(), std::logic_error);
        // A duplicate is refused before it is constructed: the journal below holds a single "build
        // 1".
        EXPECT_THROW(services.Add<Noted<1>>(journal, services), std::logic_error);
        // The first call creates a Journal inside the container, separate from the local one, and
        // the second finds it again, so the size stays 1.
        services.GetOrAdd<Journal>().lines.push_back("x");
        EXPECT_EQ(services.GetOrAdd<Journal>().lines.size(), 1u);
    }
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"build 0", "build 1", "build 2", "tear down 2",
                                                       "tear down 1", "tear down 0"}));
}

TEST(ServicesTest, StaticNamesReachTheRunningEnginesServicesOnly) {
    EXPECT_THROW(Time::time(), std::logic_error) << "no engine runs";
    auto outer = std::make_shared<CaptureLogSink>();
    Log::AddSink(outer);
    {
        Engine first;
        Screen::SetResolution(320, 200);
        auto own = std::make_shared<CaptureLogSink>();
        Log::AddSink(own);
        Log::Info("first run");
        EXPECT_TRUE(own->Contains("first run"));
        EXPECT_TRUE(outer->Contains("first run")) << "a run's log passes entries on to the one around it";
    }
    {
        Engine second;
        // The 320 set during the first run went with that engine.
        EXPECT_EQ(Screen::width(), 1280);
        Log::Info("second run");
        EXPECT_TRUE(outer->Contains("second run"));
        EXPECT_THROW(Engine(), std::logic_error) << "one engine at a time";
    }
    Log::RemoveSink(outer);
}

}  // namespace
}  // namespace rf::engine
