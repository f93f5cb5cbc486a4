/*
 * Runs the complete client boot against small Lua scripts and checks in which frame each step
 * happens, mostly by the frame numbers stored with captured log lines. A test writes its scripts
 * first, then calls Boot, which creates the engine and starts the client without advancing it, and
 * then Steps, so frame numbers count from 1. In a normal run the scripts start in frame 4 and get
 * their first update in frame 5, and the expected numbers build on that. Engine, log sink and data
 * folder belong to the fixture and are torn down in that order.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "client/boot/ClientApp.h"
#include "client/boot/GameManager.h"
#include "client/boot/Main.h"
#include "client/bridge/LuaManager.h"
#include "client/context/Facade.h"
#include "client/update/MvResourceManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace rf {
namespace {

// Boots the host over fixture scripts written into a throwaway persistent data folder, with the
// update stubbed and a fixed clock, one frame at a time.
class BootTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep the folders apart when several test processes run
        // at once.
        dir_ = std::filesystem::temp_directory_path() /
               ("rf_boot_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "data" / "Lua" / "Logic");
        // The sink is added before the engine exists, so lines logged while the engine is built
        // and the client starts are captured too.
        log_ = std::make_shared<engine::CaptureLogSink>();
        engine::Log::AddSink(log_);
    }
    void TearDown() override {
        // The engine goes first, while the sink still listens and the script folder still exists;
        // only then are those two taken away.
        engine_.reset();
        engine::Log::RemoveSink(log_);
        std::filesystem::remove_all(dir_);
    }
    // The file lands where require looks for a "Logic." module: Script("Where", ...) is what
    // require("Logic.Where") can find. It has to be written before the frame that loads it.
    void Script(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "data" / "Lua" / "Logic" / (name + ".lua")) << text;
    }
    void Boot() {
        ClientSettings settings;
        // With the fixed clock each frame advances time by the same 1/30 s, so waits given in
        // seconds end in a predictable frame.
        settings.clock = engine::EClockMode::Fixed;
        settings.dataPath = dir_ / "data";
        settings.appPath = RF_SOURCE_DIR "/app";
        settings.skipUpdate = true;
        engine_ = std::make_unique<engine::Engine>(settings);
        ClientApp::Start(*engine_, settings);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine_->Step();
    }
    // Frames in which a log line with exactly this text was written.
    std::vector<std::uint64_t> FramesOf(const std::string& text) const {
        // A frame appears once per matching line, so two equal lines in one frame give two
        // entries. Tests use this to check both when a line came and how often.
        std::vector<std::uint64_t> frames;
        for (auto& e : log_->Entries())
            if (e.text == text) frames.push_back(e.frame);
        return frames;
    }
    // Unlike FramesOf, this matches any part of the text, which suits error lines that carry paths
    // or a trace around the interesting words.
    bool Logged(engine::ELogLevel level, const std::string& part) const {
        for (auto& e : log_->Entries())
            if (e.level == level && e.text.find(part) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path dir_;
    std::shared_ptr<engine::CaptureLogSink> log_;
    std::unique_ptr<engine::Engine> engine_;
};

// Every callback leaves a log line, so a test can tell from the log alone which calls reached the
// scripts and when.
const char* GAME = R"(
Game = {}
function Game.Start() Util.Log("Game.Start") end
function Game.Update() Util.Log("Game.Update") end
function Game.OnApplicationFocus(f) Util.Log("focus " .. tostring(f)) end
function Game.OnApplicationPause(p) Util.Log("pause " .. tostring(p)) end
function Game.OnApplicationQuit() Util.Log("quit") end
)";
const char* NETWORK = R"(
Network = {}
function Network.Start() Util.Log("Network.Start") end
)";

TEST_F(BootTest, FocusAndPauseReachTheScriptsOnlyOnceTheyRun) {
    Script("Game", GAME);
    Script("Network", NETWORK);
    Boot();
    // After two frames the scripts are not running yet. The focus and pause changes made now are
    // dropped, not queued: they do not turn up later when the scripts start.
    Steps(2);
    engine_->SetFocus(false);
    engine_->SetPause(true);
    // This brings the client to frame 5, one frame after Game.Start. The next two changes arrive
    // at once, without another step, which is why Game.Update has run in frame 5 only.
    Steps(3);
    engine_->SetFocus(true);
    engine_->SetPause(false);
    EXPECT_TRUE(FramesOf("focus false").empty());
    EXPECT_TRUE(FramesOf("pause true").empty());
    EXPECT_EQ(FramesOf("focus true").size(), 1u);
    EXPECT_EQ(FramesOf("pause false").size(), 1u);
    EXPECT_EQ(FramesOf("Game.Update"), (std::vector<std::uint64_t>{5}));
}

TEST_F(BootTest, StartAndWakeSettings) {
    Script("Game", GAME);
    Script("Network", NETWORK);
    Boot();
    // One frame is enough for Main to apply the screen settings, while the game manager has not
    // woken yet. Checking both here fixes the order of the two.
    Steps(1);
    using engine::Screen;
    EXPECT_EQ(Screen::sleepTimeout(), Screen::NEVER_SLEEP);
    EXPECT_EQ(Screen::orientation(), engine::EScreenOrientation::AutoRotation);
    EXPECT_TRUE(Screen::autorotateToLandscapeLeft() && Screen::autorotateToLandscapeRight());
    EXPECT_FALSE(Screen::autorotateToPortrait() || Screen::autorotateToPortraitUpsideDown());
    EXPECT_FALSE(GameManager::initialize);
    Steps(3);
    // The game manager woke in frame 4: it survives scene changes and set the frame rate.
    EXPECT_TRUE(GameManager::initialize);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    // The manager object lives in the scene kept for survivors; this is what lets a restart reuse
    // its components.
    EXPECT_EQ(Facade::Instance().ManagerObject()->scene(), &engine_->SurvivorScene());
    // The framework's own loaders are registered right after the start-up step.
    EXPECT_NE(Facade::Instance().GetManager("ResourceManager"), nullptr);
    EXPECT_NE(Facade::Instance().GetManager("PanelManager"), nullptr);
    EXPECT_NE(Facade::Instance().GetManager("SoundManager"), nullptr);
    EXPECT_TRUE(Facade::Instance().HasCommand("DispatchMessage"));
    EXPECT_FALSE(Facade::Instance().HasCommand("StartUp")) << "start-up runs once and is removed";
}

TEST_F(BootTest, QuitBeforeTheScriptsStartIsSafeAndAfterIsForwarded) {
    Script("Game", GAME);
    Script("Network", NETWORK);
    Boot();
    // Frame 2 is before the scripts start, so the quit must pass without a script call and without
    // failing. After three more frames the same call reaches Game.OnApplicationQuit directly, with
    // no step in between.
    Steps(2);
    engine_->SendQuit();
    EXPECT_TRUE(FramesOf("quit").empty());
    Steps(3);
    engine_->SendQuit();
    EXPECT_EQ(FramesOf("quit").size(), 1u);
}

TEST_F(BootTest, RestartRunsTheWholeBootAgainWithAFreshState) {
    // The frame count runs on across a restart, so the test for frame 6 is true once and the
    // client restarts a single time. The update line is logged before the restart, so frame 6
    // still counts as an update.
    Script("Game", R"(
Game = {}
local starts = (rawget(_G, "starts") or 0) + 1
starts = starts
function Game.Start() Util.Log("Game.Start " .. starts) end
function Game.Update()
    Util.Log("Game.Update")
    if Time.frameCount == 6 then Util.Restart() end
end
)");
    Script("Network", NETWORK);
    Boot();
    // Twelve frames cover both boots: the second runs its first state in frame 7, calls Game.Start
    // in frame 10 and leaves frames 11 and 12 for updates. Each step comes six frames after its
    // first occurrence.
    Steps(12);
    // Updates on 5 and 6; the restart at 6 runs None..GameInitializing on 7..10; updates again from 11.
    EXPECT_EQ(FramesOf("Game.Update"), (std::vector<std::uint64_t>{5, 6, 11, 12}));
    EXPECT_EQ(FramesOf("Game.Start 1"), (std::vector<std::uint64_t>{4, 10})) << "a fresh state each boot";
    EXPECT_EQ(FramesOf("Network.Start"), (std::vector<std::uint64_t>{4, 10}));
    EXPECT_EQ(FramesOf("ResourceInitializing"), (std::vector<std::uint64_t>{1, 7}));
    // The managers survived and were not added twice.
    auto* managers = Facade::Instance().ManagerObject();
    // Booting again must find the existing LuaManager on the manager object; a second one would
    // show up here as a count of 2.
    EXPECT_EQ(managers->GetComponents<LuaManager>().size(), 1u);
}

TEST_F(BootTest, MissingFunctionsAndFilesAreNotFatal) {
    Script("Game", "Game = {}\n");  // no Start, no Update
    // no Logic/Network at all
    Boot();
    // Six frames would be enough for a normal boot to reach Complete, and it must get there with
    // one script file absent and the other without functions.
    Steps(6);
    EXPECT_EQ(Main::state, Main::EState::Complete);
    EXPECT_TRUE(Logged(engine::ELogLevel::Error, "Logic/Network")) << "a missing script file is logged";
    EXPECT_FALSE(Logged(engine::ELogLevel::Error, "Game.Update")) << "a missing function is not an error";
}

TEST_F(BootTest, AScriptErrorIsLoggedWithItsTraceAndTheFramesGoOn) {
    Script("Game", R"(
Game = {}
function Game.Start() end
function Game.Update()
    if Time.frameCount == 5 then error("boom in update") end
    Util.Log("Game.Update")
end
)");
    Script("Network", NETWORK);
    Boot();
    // The error in frame 5 leaves Game.Update before its log line, so 5 is absent from the list.
    // Frames 6 and 7 show that the script is still called afterwards.
    Steps(7);
    EXPECT_TRUE(Logged(engine::ELogLevel::Error, "boom in update"));
    EXPECT_TRUE(Logged(engine::ELogLevel::Error, "traceback"));
    EXPECT_EQ(FramesOf("Game.Update"), (std::vector<std::uint64_t>{6, 7}));
}

// The looper ticks after Main, so a wait started from Game.Update or Game.Start runs in a frame the
// looper has not ticked yet: it still counts from when it started.
TEST_F(BootTest, ScriptWaitsCountFromTheirStart) {
    // The flag lets Game.Update start its waits once, in frame 5. Without it each frame would
    // start another set and the expected single entries would not hold.
    Script("Game", R"(
Game = {}
function Game.Start()
    Util.Log("start@" .. Time.frameCount)
    coroutine.start(function() coroutine.wait(1) Util.Log("waited") end)
end
local first = true
function Game.Update()
    if not first then return end
    first = false
    Util.Log("update@" .. Time.frameCount)
    coroutine.start(function() coroutine.step(1) Util.Log("stepped") coroutine.step(2) Util.Log("stepped2") end)
    FrameTimer.New(function() Util.Log("frame timer") end, 2, 1):Start()
    Timer.New(function() Util.Log("timer") end, 0.1, 1):Start()
end
)");
    Script("Network", NETWORK);
    Boot();
    // The longest wait is 1 s, or 30 frames from frame 4, so 40 steps leave some room after frame
    // 34.
    Steps(40);
    // These two are asserted because the numbers below are offsets from them: one step after 5 is
    // 6, two more make 8, and the frame timer's two frames end at 7.
    ASSERT_EQ(FramesOf("start@4"), (std::vector<std::uint64_t>{4}));
    ASSERT_EQ(FramesOf("update@5"), (std::vector<std::uint64_t>{5}));
    EXPECT_EQ(FramesOf("stepped"), (std::vector<std::uint64_t>{6}));
    EXPECT_EQ(FramesOf("stepped2"), (std::vector<std::uint64_t>{8}));
    EXPECT_EQ(FramesOf("frame timer"), (std::vector<std::uint64_t>{7}));
    // Frames are 1/30 s apart: 0.1 s after frame 5's time is frame 8's, 1 s after frame 4's is frame 34's.
    EXPECT_EQ(FramesOf("timer"), (std::vector<std::uint64_t>{8}));
    EXPECT_EQ(FramesOf("waited"), (std::vector<std::uint64_t>{34}));
}

TEST_F(BootTest, WithoutTheUpdateTheBootWaitsInResourceInitializing) {
    Script("Game", GAME);
    Boot();
    // The flag is cleared after Boot, because starting the client sets it from the settings, and
    // before the first step, where it is needed. No Network script is written, as the boot never
    // gets as far as loading scripts.
    MvResourceManager::skipUpdate = false;
    Steps(5);
    EXPECT_EQ(Main::state, Main::EState::ResourceInitializing);
    EXPECT_TRUE(FramesOf("Game.Update").empty());
}

TEST_F(BootTest, TheFrameworkManagersAndTheScriptReaderAreThereOnceTheScriptsRun) {
    // pcall turns the failed require into a message, which is logged so that the C++ side can
    // check the list of places searched. The found module returns its text, which tells which
    // folder it came from.
    Script("Game", R"(
Game = {}
function Game.Start()
    Util.Log("res " .. tostring(LuaHelper.GetResManager() ~= nil))
    Util.Log("panel " .. tostring(LuaHelper.GetPanelManager() ~= nil))
    Util.Log("sound " .. tostring(LuaHelper.GetSoundManager():CanPlayBackSound()))
    Util.Log("from " .. require("Logic.Where"))
    local ok, err = pcall(require, "Logic.Nowhere")
    Util.Log("missing " .. tostring(ok))
    Util.LogError(err)
end
)");
    Script("Network", NETWORK);
    // Both folders hold a Where script with different text, so the answer shows the search order
    // and not just that a file was found.
    Script("Where", "return 'persistent'");
    // The downloaded-script folder comes before the persistent one.
    std::filesystem::create_directories(dir_ / "data" / "Android" / "Lua" / "Logic");
    std::ofstream(dir_ / "data" / "Android" / "Lua" / "Logic" / "Where.lua") << "return 'downloaded'";
    Boot();
    Steps(6);
    EXPECT_EQ(FramesOf("res true").size(), 1u);
    EXPECT_EQ(FramesOf("panel true").size(), 1u);
    EXPECT_EQ(FramesOf("sound true").size(), 1u);
    EXPECT_EQ(FramesOf("from downloaded").size(), 1u);
    EXPECT_EQ(FramesOf("missing false").size(), 1u);
    // The dot in the module name becomes a slash in each path tried. The message must list the
    // resource folder as well as the downloaded one.
    EXPECT_TRUE(Logged(engine::ELogLevel::Error, "no file './Resources/Logic/Nowhere.lua'"));
    const std::string downloaded = (dir_ / "data" / "Android" / "Lua").string();
    EXPECT_TRUE(Logged(engine::ELogLevel::Error, "no file '" + downloaded + "/Logic/Nowhere.lua'"));
}

}  // namespace
}  // namespace rf
