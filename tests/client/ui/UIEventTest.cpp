/*
 * Boots the client on its start scene with a small Lua game written by each test, then checks the
 * dialog, the pointer events, the logo, the loading screen and the scene dump. Boot writes the
 * script, builds the engine on a fixed clock and steps past the script start; after that the tests
 * advance time only by stepping frames. Lua code records what it hears in a global list, and the
 * C++ side reads that list back through the global function Probe.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "client/boot/ClientApp.h"
#include "client/bridge/LuaManager.h"
#include "client/context/ClientSettings.h"
#include "client/context/Facade.h"
#include "client/ui/UISlider.h"
#include "client/update/MvResourceManager.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/scenes/ComponentRegistry.h"
#include "engine/scenes/SceneLoader.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "script/State.h"

namespace rf {
namespace {

// The start scene from its file with the boot run to the scripts (update skipped), input handed to
// the real event system, and the scripts' findings read back from Lua.
class StartSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes that run at the same time out of
        // each other's files.
        dir_ = std::filesystem::temp_directory_path() / ("rf_ui_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "data" / "Lua" / "Logic");
        log_ = std::make_shared<engine::CaptureLogSink>();
        // The sink is in place before Boot makes the engine, so log lines from the start of the
        // scripts are caught too.
        engine::Log::AddSink(log_);
        std::ofstream(dir_ / "data" / "Lua" / "Logic" / "Network.lua") << "Network = {}\n";
    }
    void TearDown() override {
        // The engine goes first, while its data folder and the log sink still exist.
        engine_.reset();
        engine::Log::RemoveSink(log_);
        std::filesystem::remove_all(dir_);
    }
    // The script must be on disk before the client starts. With the fixed clock at 20 frames a
    // second each Step is 0.05 s, so the tests can turn durations into exact frame counts.
    void Boot(const std::string& game) {
        std::ofstream(dir_ / "data" / "Lua" / "Logic" / "Game.lua") << game;
        ClientSettings settings;
        settings.clock = engine::EClockMode::Fixed;
        settings.fps = 20;
        settings.dataPath = dir_ / "data";
        settings.appPath = RF_SOURCE_DIR "/app";
        settings.skipUpdate = true;
        engine_ = std::make_unique<engine::Engine>(settings);
        ClientApp::Start(*engine_, settings);
        Steps(5);  // the scripts start in frame 4
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine_->Step();
    }
    engine::Vector2 Centre(const char* path) {
        auto* rect = dynamic_cast<engine::RectTransform*>(engine::GameObject::Find(path)->transform());
        // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 40) and
        // (300, 80) give (200, 60).
        auto c = rect->GetWorldCorners();
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    // A press on one frame and the release on the next, through the event system's queue.
    void Click(engine::Vector2 at) {
        engine::EventSystem::current()->PointerMove(at);
        engine::EventSystem::current()->PointerDown(at);
        // A frame has to run between press and release, so that the press is handled on its own
        // before the release is queued.
        Steps(1);
        engine::EventSystem::current()->PointerUp(at);
        Steps(1);
    }
    // Evaluates a Lua expression in the running client. It needs Probe, so the script given to
    // Boot has to begin with PROBE. The result passes through tostring, so a nil arrives as the
    // text "nil", and "<call failed>" means the call gave no value.
    std::string Lua(const char* expression) {
        auto* lua = Facade::Instance().GetManager<LuaManager>("LuaManager");
        auto value = lua->State()->CallGlobal<std::string>("Probe", std::string(expression));
        return value ? *value : "<call failed>";
    }

    std::filesystem::path dir_;
    std::shared_ptr<engine::CaptureLogSink> log_;
    std::unique_ptr<engine::Engine> engine_;
};

// Put in front of each test's script. Probe compiles its argument behind "return ", so it takes
// expressions, not statements. PlayOnce only adds a note, which lets a sound be ordered against
// the callbacks in the same list.
const char* PROBE = R"(
order = {}
function Probe(expression) return tostring(loadstring("return " .. expression)()) end
function Note(text) table.insert(order, text) end
AudioManager = { PlayOnce = function(path, n) Note("sound " .. path .. " " .. n) end }
)";

// The script adds the same function f twice for event 4, yet the expected list holds "lua 1" once:
// a listener that is already registered is not added again.
TEST_F(StartSceneTest, DialogClickRunsHostCallbackThenScriptsOnceWithSoundFirstAndPressScale) {
    Boot(std::string(PROBE) + R"(
Game = {}
function Game.Start()
    MvResourceManager.ShowMessage("hello", function() Note("callback") end)
    local button = GameObject.Find("UI/UIResource/Image_BG/Image_ChooseDone"):GetComponent(UIEvent)
    button.clickAudioPath = "ui/click"
    local f = function(e) Note("lua " .. tostring(e.eventData.clickCount)) end
    button:SetListener(4, f)
    button:SetListener(4, f)
end
)");
    auto* button = engine::GameObject::Find("UI/UIResource/Image_BG/Image_ChooseDone");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(Lua("GameObject.Find('UI/UIResource/Image_BG/Text_Message'):GetComponent(Text).text"), "hello");

    engine::Vector2 at = Centre("UI/UIResource/Image_BG/Image_ChooseDone");
    engine::EventSystem::current()->PointerMove(at);
    engine::EventSystem::current()->PointerDown(at);
    Steps(1);  // half of the 0.1 s press
    // One frame is 0.05 s of the 0.1 s growth, so the scale must lie strictly between 1 and 1.1;
    // the next frame completes it.
    float half = button->transform()->localScale().x;
    EXPECT_GT(half, 1.0f);
    EXPECT_LT(half, 1.1f);
    Steps(1);
    EXPECT_NEAR(button->transform()->localScale().x, 1.1f, 1e-4);
    engine::EventSystem::current()->PointerUp(at);
    // Three frames are 0.15 s, enough for the click to be delivered and for the scale to return to
    // 1.
    Steps(3);
    EXPECT_NEAR(button->transform()->localScale().x, 1.0f, 1e-4);

    // The list proves order and count together: the sound, then the callback given to ShowMessage,
    // then the script listener with a click count of 1.
    EXPECT_EQ(Lua("table.concat(order, ',')"), "sound ui/click 0,callback,lua 1");
    EXPECT_EQ(Lua("tostring(GameObject.Find('UI/UIResource'))"), "nil") << "the dialog hides on the click";
}

// Cover is created after Item under the same parent and neither is moved, so Cover lies on top and
// would take the click alone but for SetPassEvent(4). The dropdown gets the value 0 twice on
// purpose: assigning an equal value must notify its listener again.
TEST_F(StartSceneTest, PassThroughDropdownRewriteAndEndOfEdit) {
    Boot(std::string(PROBE) + R"(
Game = {}
local function Widget(name)
    local g = GameObject.New(name)
    g.transform:SetParent(GameObject.Find("UI").transform, false)
    g:AddComponent("RectTransform")
    g:AddComponent("Image")
    return g:AddComponent(UIEvent)
end
function Game.Start()
    local item = Widget("Item")
    item:SetListener(4, function() Note("item") end)
    local cover = Widget("Cover")
    cover:SetListener(4, function() Note("cover") end)
    cover:SetListener(15, function(e) Note("submit " .. tostring(e.eventData)) end)
    cover:SetPassEvent(4)
    cover:OnEndEdit("typed")
    local holder = GameObject.New("Choice")
    local dd = holder:AddComponent("UIDropdown")
    dd:AddOption("a")
    dd:AddOption("b")
    dd:AddListener(function(i) Note("dropdown " .. i) end)
    dd.value = 0
    dd.value = 0
end
)");
    // These notes come from Game.Start itself, before any click. The end of an edit reaches
    // listener 15 without event data, hence "submit nil".
    EXPECT_EQ(Lua("table.concat(order, ',')"), "submit nil,dropdown 0,dropdown 0");
    // An assignment cannot follow "return", so it is wrapped in a function that is called at once.
    // Clearing the list leaves only the notes of the click below.
    Lua("(function() order = {} end)()");
    Click(Centre("UI/Cover"));
    EXPECT_EQ(Lua("table.concat(order, ',')"), "cover,item") << "the item below hears the click too";
}

TEST_F(StartSceneTest, ErrorStateShowsItsTextLogsAndTheClickQuitsWithThree) {
    // Assigning the state from Lua is enough to open the error dialog: 9 is the number of
    // DepressError, as the log line shows.
    Boot(std::string(PROBE) + "Game = {}\nfunction Game.Start() MvResourceManager.state = 9 end\n");
    EXPECT_TRUE(log_->Contains("Resource State : DepressError"));
    EXPECT_EQ(Lua("GameObject.Find('UI/UIResource/Image_BG/Text_Message'):GetComponent(Text).text"),
              MvResourceManager::ERRORTEXT_DEPRESS_DATA);
    // In an error state the dialog's button asks the application to quit, with 3 as the exit code.
    Click(Centre("UI/UIResource/Image_BG/Image_ChooseDone"));
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    EXPECT_EQ(engine::Application::exitCode(), 3);
    // Exception text is sorted by its content: a full disk counts as a save error, and an empty
    // text falls to LoadDataError.
    EXPECT_EQ(MvResourceManager::GetErrorState("IOException: Disk full (sector 4)"),
              MvResourceManager::EState::SaveDataError);
    EXPECT_EQ(MvResourceManager::GetErrorState(""), MvResourceManager::EState::LoadDataError);
}

TEST_F(StartSceneTest, LogoHidesAfterThreeSecondsAndProgressTextRoundsHalvesToEven) {
    Boot(std::string(PROBE) + "Game = {}\n");
    MvResourceManager* manager = MvResourceManager::instance;
    ASSERT_NE(manager, nullptr);
    // The scene file has to fill these references; the assertion stops the test here before one of
    // them is dereferenced below.
    ASSERT_TRUE(manager->logoBG && manager->logo && manager->loadingSlider && manager->text_Content &&
                manager->event_Check && manager->uiResource && manager->uiLoading &&
                manager->loadingText_Loading);
    EXPECT_TRUE(manager->logoBG->gameObject()->activeInHierarchy());
    EXPECT_NE(manager->logo->texture(), nullptr) << "the logo picture comes from app/Resources";
    // Boot has already run 5 frames, so 65 frames or 3.25 s have passed after this.
    Steps(60);  // 3 s at 20 frames a second
    EXPECT_FALSE(manager->logoBG->gameObject()->activeSelf());
    // Hiding the logo also lets go of its picture, not just of the object that shows it.
    EXPECT_EQ(manager->logo->texture(), nullptr);

    // The script update's progress shows on the loading screen.
    MvResourceManager::luaScriptsDownloadCount = 8;
    MvResourceManager::luaScriptsCount = 4;
    MvResourceManager::nextUpdateTime = 0;
    MvResourceManager::RefreshLuaProgress();
    Steps(1);
    // Only the start of the text is compared, since more may follow the percentage: 4 against 8
    // gives 50%, and the slider shows the same 0.5.
    EXPECT_EQ(manager->loadingText_Loading->text().rfind("載入遊戲 (50%)", 0), 0u)
        << manager->loadingText_Loading->text();
    EXPECT_FLOAT_EQ(manager->loadingSlider->value(), 0.5f);
}

// The tree and its read-write values: read-only fields are process state (a reloaded Main has no
// script manager yet), so they are left out of the comparison.
void StripReadOnly(nlohmann::json& object, const engine::ComponentRegistry& kinds) {
    object.erase("activeInHierarchy");
    for (auto& c : object["components"]) {
        // A component whose kind the registry does not know keeps all its fields and is compared
        // in full.
        if (const engine::ComponentKind* kind = kinds.Find(c["kind"].get<std::string>()))
            kind->ForEachField([&](const engine::FieldInfo& f) {
                if (f.readOnly) c.erase(f.name);
            });
    }
    // The same rule applies at every depth. A node without "children" gets a null there from
    // operator[], and a loop over null runs zero times.
    for (auto& child : object["children"]) StripReadOnly(child, kinds);
}

TEST_F(StartSceneTest, TheStartSceneDumpLoadsBackIntoTheSameTree) {
    Boot(std::string(PROBE) + "Game = {}\n");
    nlohmann::json first;
    engine_->DumpScenes(first);
    // This copy keeps the first dump's scene unchanged while the engine loads it again and is
    // dumped a second time.
    nlohmann::json scene = first["scenes"][0];
    engine::SceneLoader(engine_->Kinds()).LoadSceneText(scene.dump(), "dump.json");
    nlohmann::json second;
    engine_->DumpScenes(second);
    nlohmann::json reloaded = second["scenes"][0];
    EXPECT_EQ(reloaded["objects"].size(), scene["objects"].size());
    for (auto& o : scene["objects"]) StripReadOnly(o, engine_->Kinds());
    for (auto& o : reloaded["objects"]) StripReadOnly(o, engine_->Kinds());
    // On a mismatch the message is a JSON patch that turns the original scene into the reloaded
    // one, which is far shorter than two whole trees.
    EXPECT_EQ(reloaded, scene) << nlohmann::json::diff(scene, reloaded).dump();
}

}  // namespace
}  // namespace rf
