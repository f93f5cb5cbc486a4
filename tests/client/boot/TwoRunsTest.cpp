// Two clients one after another in one process: the first is left with everything live and in an
// error state; the second starts from nothing.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "client/boot/ClientApp.h"
#include "client/boot/GameManager.h"
#include "client/boot/Main.h"
#include "client/boot/ObjectPoolManager.h"
#include "client/bridge/Routines.h"
#include "client/context/ClientContext.h"
#include "client/context/ClientSettings.h"
#include "client/context/Facade.h"
#include "client/formats/CompressManager.h"
#include "client/update/MvResourceManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/tween/TweenManager.h"

namespace rf {
namespace {

// A data folder that lives as long as the object. The constructor clears leftovers with the same
// name before creating the script folder, and the destructor deletes the tree, so a Folder must
// outlive the engine that reads from it.
struct Folder {
    std::filesystem::path root;
    explicit Folder(const std::string& name) {
        root =
            std::filesystem::temp_directory_path() / ("rf_runs_" + name + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "Lua" / "Logic");
    }
    ~Folder() { std::filesystem::remove_all(root); }
    void Script(const std::string& name, const std::string& text) const {
        std::ofstream(root / "Lua" / "Logic" / (name + ".lua")) << text;
    }
};

// The same settings serve both the engine's constructor and ClientApp::Start, so both runs differ
// only in their data folder.
ClientSettings RunSettings(const Folder& data) {
    ClientSettings settings;
    settings.clock = engine::EClockMode::Fixed;
    settings.dataPath = data.root;
    settings.appPath = RF_SOURCE_DIR "/app";
    settings.skipUpdate = true;
    return settings;
}

// What ClientApp::Run does before its loop.
std::unique_ptr<engine::Engine> StartClient(const Folder& data) {
    // The engine is built first and then handed to Start. The caller owns it, and destroying it
    // ends that client.
    auto settings = RunSettings(data);
    auto engine = std::make_unique<engine::Engine>(settings);
    ClientApp::Start(*engine, settings);
    return engine;
}

// It yields without end, so a task running it cannot finish by itself and is still live when the
// first client is torn down.
engine::Enumerator Forever() {
    for (;;) co_yield nullptr;
}

TEST(TwoRunsTest, TheSecondClientSeesNothingOfTheFirst) {
    Folder first("first");
    // This run leaves two script-side leftovers as well: a coroutine that never ends and an update
    // that fails in every frame.
    first.Script("Game", R"(
Game = {}
function Game.Start()
    Util.Log("first Game.Start")
    coroutine.start(function() while true do coroutine.step() end end)
end
function Game.Update() error("first run broke") end
)");
    // An empty table is enough: a missing function is passed over, while a missing file would log
    // an error.
    first.Script("Network", "Network = {}\n");
    // Held outside the block, so it can be checked after the first engine is gone for lines that
    // the second client should not have written to it.
    auto firstLog = std::make_shared<engine::CaptureLogSink>();
    {
        auto engine = StartClient(first);
        engine::Log::AddSink(firstLog);
        for (int i = 0; i < 6; ++i) engine->Step();
        // The failing update does not stop the boot, so the first client is fully up before it is
        // loaded with leftovers.
        ASSERT_EQ(Main::state, Main::EState::Complete);
        ASSERT_TRUE(firstLog->Contains("first run broke"));
        // Leave everything running: tasks, tweens, pools, listeners, the codec, an error state.
        Routines::Start(Forever());
        Routines::Start(
            Forever(), [](RoutineInfo&, ENotifyCause) {}, nullptr, 100.0f);
        engine::TweenManager::Instance().Value(0, 1, 100);
        auto* pools = Facade::Instance().GetManager<ObjectPoolManager>("ObjectPoolManager");
        ASSERT_NE(pools, nullptr);
        ASSERT_TRUE(pools->CreatePool("hits", 2, 4, [] { return engine::GameObject::Create("hit"); }));
        // One object is taken out and one stays idle, so both kinds are alive when the engine
        // goes.
        pools->Get("hits");
        Facade::Instance().RegisterCommand("Listener", [] { return std::unique_ptr<ICommand>(); });
        CompressManager::compressBase();
        // From here on values are set that differ from a fresh start: the error state, a version,
        // the screen size and the time scale. Each has its counterpart among the checks on the
        // second engine.
        MvResourceManager::state = MvResourceManager::EState::LoadCheckError;
        MvResourceManager::resourceVersion = "9.9.9";
        engine::Screen::SetResolution(640, 480);
        engine::Time::SetTimeScale(3);
        // The quit is only a request; the engine can still step once more, with the request
        // pending at the end of the block.
        engine::Application::Quit();
        engine->Step();
        // Without these two checks the zero counts later would prove nothing, since there might
        // have been nothing to clear.
        ASSERT_GE(Routines::routineCount(), 2);
        ASSERT_GE(engine::TweenManager::Instance().ActiveCount(), 1);
    }

    Folder second("second");
    second.Script("Game", R"(
Game = {}
function Game.Start() Util.Log("second Game.Start") end
)");
    second.Script("Network", "Network = {}\n");
    // Only the engine is built here, without ClientApp::Start. The checks below therefore see what
    // a new engine starts from, before the second boot sets values of its own.
    auto engine = std::make_unique<engine::Engine>(RunSettings(second));
    auto secondLog = std::make_shared<engine::CaptureLogSink>();
    engine::Log::AddSink(secondLog);
    EXPECT_EQ(Routines::instance, nullptr);
    EXPECT_EQ(Routines::routineCount(), 0);
    EXPECT_EQ(engine::TweenManager::Instance().ActiveCount(), 0);
    EXPECT_FALSE(Facade::Instance().HasCommand("Listener"));
    EXPECT_FALSE(Facade::Instance().HasCommand("DispatchMessage"));
    EXPECT_EQ(Facade::Instance().GetManager("ObjectPoolManager"), nullptr);
    EXPECT_EQ(MvResourceManager::state, MvResourceManager::EState::Normal);
    // False although the settings ask for the skip: the flag is taken over by ClientApp::Start,
    // which has not run yet.
    EXPECT_FALSE(MvResourceManager::skipUpdate);
    EXPECT_FALSE(Facade::Instance().HasCommand("StartUp"));
    EXPECT_FALSE(MvResourceManager::initialized);
    EXPECT_EQ(MvResourceManager::resourceVersion(), "");
    EXPECT_EQ(MvResourceManager::instance, nullptr);
    EXPECT_EQ(Main::state, Main::EState::None);
    EXPECT_FALSE(GameManager::initialize);
    EXPECT_EQ(CompressManager::decompressProgress(), 0.0f);
    // The first run had set 640, so the default width must have been restored.
    EXPECT_EQ(engine::Screen::width(), 1280);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(engine::Time::frameCount(), 0u);
    EXPECT_FALSE(engine::Application::IsQuitRequested());
    EXPECT_TRUE(engine::GameObject::Find("hit") == nullptr);

    // And it boots as a fresh client would, its own scripts and log only.
    ClientApp::Start(*engine, RunSettings(second));
    // Six frames are enough for the whole boot, and the frame count starts again from zero, as it
    // would in a new process.
    for (int i = 0; i < 6; ++i) engine->Step();
    EXPECT_EQ(Main::state, Main::EState::Complete);
    EXPECT_TRUE(secondLog->Contains("second Game.Start"));
    EXPECT_FALSE(secondLog->Contains("first"));
    // The first sink was never removed by hand, so this also shows that it no longer receives
    // lines once its client has ended.
    EXPECT_FALSE(firstLog->Contains("second"));
    // Only its own task: the loading screen's logo, shown for its first three seconds.
    EXPECT_EQ(Routines::routineCount(), 1);
}

}  // namespace
}  // namespace rf
