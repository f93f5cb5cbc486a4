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
        dir_ = std::filesystem::temp_directory_path() /
               ("rf_boot_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "data" / "Lua" / "Logic");
        log_ = std::make_shared<engine::CaptureLogSink>();
        engine::Log::AddSink(log_);
    }
    void TearDown() override {
        engine_.reset();
        engine::Log::RemoveSink(log_);
        std::filesystem::remove_all(dir_);
    }
    void Script(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / "data" / "Lua" / "Logic" / (name + ".lua")) << text;
    }
    void Boot() {
        engine::Settings settings;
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
        std::vector<std::uint64_t> frames;
        for (auto& e : log_->Entries())
            if (e.text == text) frames.push_back(e.frame);
        return frames;
    }
    bool Logged(engine::ELogLevel level, const std::string& part) const {
        for (auto& e : log_->Entries())
            if (e.level == level && e.text.find(part) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path dir_;
    std::shared_ptr<engine::CaptureLogSink> log_;
    std::unique_ptr<engine::Engine> engine_;
};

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
    Steps(2);
    engine_->SetFocus(false);
    engine_->SetPause(true);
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
    EXPECT_EQ(Facade::Instance().ManagerObject()->scene(), &engine_->SurvivorScene());
    EXPECT_EQ(Facade::Instance().GetManager("PanelManager"), nullptr);
    EXPECT_TRUE(Facade::Instance().HasCommand("DispatchMessage"));
    EXPECT_FALSE(Facade::Instance().HasCommand("StartUp")) << "start-up runs once and is removed";
}

TEST_F(BootTest, QuitBeforeTheScriptsStartIsSafeAndAfterIsForwarded) {
    Script("Game", GAME);
    Script("Network", NETWORK);
    Boot();
    Steps(2);
    engine_->SendQuit();
    EXPECT_TRUE(FramesOf("quit").empty());
    Steps(3);
    engine_->SendQuit();
    EXPECT_EQ(FramesOf("quit").size(), 1u);
}

TEST_F(BootTest, RestartRunsTheWholeBootAgainWithAFreshState) {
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
    Steps(12);
    // Updates on 5 and 6; the restart at 6 runs None..GameInitializing on 7..10; updates again from 11.
    EXPECT_EQ(FramesOf("Game.Update"), (std::vector<std::uint64_t>{5, 6, 11, 12}));
    EXPECT_EQ(FramesOf("Game.Start 1"), (std::vector<std::uint64_t>{4, 10})) << "a fresh state each boot";
    EXPECT_EQ(FramesOf("Network.Start"), (std::vector<std::uint64_t>{4, 10}));
    EXPECT_EQ(FramesOf("ResourceInitializing"), (std::vector<std::uint64_t>{1, 7}));
    // The managers survived and were not added twice.
    auto* managers = Facade::Instance().ManagerObject();
    EXPECT_EQ(managers->GetComponents<LuaManager>().size(), 1u);
}

TEST_F(BootTest, MissingFunctionsAndFilesAreNotFatal) {
    Script("Game", "Game = {}\n");  // no Start, no Update
    // no Logic/Network at all
    Boot();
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
    Steps(7);
    EXPECT_TRUE(Logged(engine::ELogLevel::Error, "boom in update"));
    EXPECT_TRUE(Logged(engine::ELogLevel::Error, "traceback"));
    EXPECT_EQ(FramesOf("Game.Update"), (std::vector<std::uint64_t>{6, 7}));
}

TEST_F(BootTest, WithoutTheUpdateTheBootWaitsInResourceInitializing) {
    Script("Game", GAME);
    Boot();
    MvResourceManager::skipUpdate = false;
    Steps(5);
    EXPECT_EQ(Main::state, Main::EState::ResourceInitializing);
    EXPECT_TRUE(FramesOf("Game.Update").empty());
}

}  // namespace
}  // namespace rf

namespace rf {
namespace {

// The host classes as a running script sees them, checked from inside the script.
TEST_F(BootTest, TheScriptFaceOfTheHostClasses) {
    Script("Game", R"(
Game = {}
local failures = 0
local function check(cond, what)
    if not cond then failures = failures + 1; Util.LogError("check failed: " .. what) end
end
local function raises(f, part)
    local ok, err = pcall(f)
    return not ok and (part == nil or tostring(err):find(part, 1, true) ~= nil)
end

function Game.Start()
    -- numbers
    check(Util.Int(2.5) == 2 and Util.Int(3.5) == 4 and Util.Int(-2.5) == -2, "Int rounds half to even")
    check(Util.Int("12") == 12 and Util.Int(true) == 1 and Util.Int(nil) == 0, "Int of text, boolean, nil")
    check(raises(function() return Util.Int("x1") end), "Int of bad text raises")
    check(raises(function() return Util.Int(3e9) end), "Int out of range raises")
    check(Util.Long("-9000000000") == -9000000000, "Long of text")
    check(math.abs(Util.Float(1.234) - 1.23) < 1e-6, "Float rounds to two places")
    local sawFraction = false
    for i = 1, 200 do
        local n = Util.Random(1, 6)
        check(n >= 1 and n < 6 and n == math.floor(n), "integer draw")
        local f = Util.Random(0.5, 2)
        check(f >= 0.5 and f <= 2, "float draw in range")
        if f ~= math.floor(f) then sawFraction = true end
    end
    check(sawFraction, "whole-number arguments pick the integer draw, others the float draw")
    check(Util.Uid("a_b_c") == "c" and Util.Uid("abc") == "abc", "Uid")
    check(Util.md5("abc") == "900150983cd24fb0d6963f7d28e17f72", "md5")
    check(LuaHelper.MD5("abc") == "900150983CD24FB0D6963F7D28E17F72", "MD5")
    check(ExtensionUtil.MD5("") == "D41D8CD98F00B204E9800998ECF8427E", "ExtensionUtil.MD5 of no bytes")
    check(type(Util.GetTime()) == "number" and Util.GetTime() > 1.7e12, "GetTime in ms")

    -- text and bytes
    check(LuaHelper.ToBase64String("A") == "QQA=", "Base64 of UTF-16LE")
    check(LuaHelper.FromBase64String("QQA=") == "A", "Base64 back")
    check(LuaHelper.Int64ToString("\254\255\255\255\255\255\255\255") == "-2", "Int64ToString")
    check(LuaHelper.StringToInt64("-2") == "\254\255\255\255\255\255\255\255", "StringToInt64")
    check(raises(function() return LuaHelper.StringToInt64("nope") end), "StringToInt64 of bad text")
    local big5 = LuaHelper.GetEncoding(950)
    check(LuaHelper.BytesToString(big5, LuaHelper.StringToBytes(big5, "遊戲 ")) == "遊戲", "Big5 round trip, trimmed")
    check(LuaHelper.StringTrim("  x  ") == "x", "StringTrim")

    -- build facts
    check(LuaHelper.CheckDefine("Release") and not LuaHelper.CheckDefine("release"), "CheckDefine")
    check(LuaHelper.GetVersion() == "1.5_Release", "GetVersion")
    check(LuaHelper.IsAndroidPlatform == true and LuaHelper.IsEditor == false, "platform facts")
    check(LuaHelper.GetiOSversion() == "", "no iOS version")
    check(LuaHelper.TextureFormat_RGB24 == 3 and LuaHelper.TextureFormat_RGBA4444 == 13, "texture formats")
    check(AppConst.AppName == "Runeframe" and AppConst.GameFrameRate == 30 and AppConst.LuaBundleMode == false,
          "AppConst")
    check(LuaConst.osDir == "Android" and LuaConst.FileName == "LuaScripts.dat", "LuaConst")
    check(Util.DataPath:sub(-11) == "/runeframe/" and Util.GetRelativePath() == "file:///" .. Util.DataPath, "paths")
    check(Util.AppContentPath():find("^jar:file://") ~= nil and Util.AppContentPath():sub(-9) == "!/assets/", "AppContentPath")
    check(Util.NetAvailable == true and Util.IsWifi == true, "reachability")

    -- enumerations
    check(Main.EState.Complete == 4 and Main.state == Main.EState.Complete, "Main.EState")
    check(MvResourceManager.EState.LoadCheckError == 7, "MvResourceManager.EState")
    check(ENotifyCause.Ok == 1 and ETweenAddKind.Join == 2 and ETweenAddKind.Prepend == 3, "global enumerations")

    -- managers
    check(LuaHelper.GetNetManager() ~= nil and LuaHelper.GetPoolManager() ~= nil, "framework managers")
    check(LuaHelper.GetPanelManager() == nil and LuaHelper.GetResManager() == nil and LuaHelper.GetSoundManager() == nil,
          "no panel, resource or sound manager is registered by the host")
    check(LuaHelper.GetType("Util") == Util and LuaHelper.GetType("NoSuchClass") == nil, "GetType")

    -- calling scripts by name
    Probe = { Sum = function(a, b, c) return a + b + c, "done" end }
    local s, word = Util.CallMethod("Probe", "Sum", 1, 2, 3)
    check(s == 6 and word == "done", "CallMethod passes varargs and returns every result")
    check(Util.CallMethod("Probe", "Missing") == nil, "CallMethod of a missing function")
    local got
    LuaHelper.OnCallLuaFunc("abc", function(b) got = b end)
    check(got == "abc", "OnCallLuaFunc passes the bytes")
    LuaHelper.OnJsonCallFunc("{}", function(t) got = t end)
    check(got == "{}", "OnJsonCallFunc passes the text")
    LuaHelper.LogLuaCallstack(nil, "where am I")

    -- scene objects and destroyed handles
    local go = GameObject.New("Probe")
    local child = GameObject.New("Kid")
    child.transform:SetParent(go.transform)
    check(Util.Child(go, "Kid") == child, "Child by path")
    check(LuaHelper.FindChildRecursively(go, "Probe", false) == go, "FindChildRecursively finds the node itself")
    check(#LuaHelper.FindChildsRecursively(go, "Kid", true) == 1, "FindChildsRecursively")
    GameObject.Destroy(go)
    keep = go

    Util.Log("script face ok " .. failures)
end

function Game.Update()
    if Time.frameCount == 6 then
        check(IsNull(keep), "a destroyed object reads as null")
        check(raises(function() return keep.name end, "object was destroyed"), "touching it raises")
        Util.Log("after destroy ok " .. failures)
    end
end
)");
    Script("Network", NETWORK);
    Boot();
    Steps(7);
    for (auto& e : log_->Entries())
        if (e.level == engine::ELogLevel::Error && e.text.rfind("where am I", 0) != 0)
            ADD_FAILURE() << e.text;
    EXPECT_TRUE(Logged(engine::ELogLevel::Error, "where am I\nstack traceback:"));
    EXPECT_EQ(FramesOf("script face ok 0").size(), 1u);
    EXPECT_EQ(FramesOf("after destroy ok 0").size(), 1u);
    EXPECT_TRUE(Logged(engine::ELogLevel::Warning, "OnCallLuaFunc length:>>3"));
    EXPECT_TRUE(Logged(engine::ELogLevel::Warning, "OnJsonCallback data:>>{} lenght:>>2"));
}

}  // namespace
}  // namespace rf
