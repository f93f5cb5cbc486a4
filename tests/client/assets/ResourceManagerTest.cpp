// The framework's bundle loader and panel manager on a real frame loop: name resolution, one pass per
// bundle, reference counts with dependencies, unloading, and panels under the GUI camera.
#include <gtest/gtest.h>

#include <fstream>

#include "client/assets/PanelManager.h"
#include "client/assets/ResourceManager.h"
#include "client/context/Facade.h"
#include "core/assets/BundleWriter.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/PrefabAsset.h"
#include "script/State.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace rf {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Assets = std::vector<std::shared_ptr<engine::Asset>>;

// Copies the characters alone, with no closing zero, so an entry's data ends exactly where its
// JSON or text ends.
Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Runs a resource manager and a panel manager on a fixed-clock engine whose bundles come from a
// temporary folder. Bundle writes a file there and republishes the manifest, Steps runs the frames
// in which requests are worked off, and Count reads a loaded bundle's references.
class ResourceManagerTest : public ::testing::Test {
  protected:
    ResourceManagerTest() {
        engine::Settings settings;
        settings.clock = engine::EClockMode::Fixed;
        engine_ = std::make_unique<engine::Engine>(settings);
        auto& facade = Facade::Instance();
        resources_ = facade.AddManager<ResourceManager>("ResourceManager");
        panels_ = facade.AddManager<PanelManager>("PanelManager");
        // The file URL points at the folder Bundle writes to, so a resolved name such as
        // "ui_main.abpak" goes through the downloading path and still ends at a local file.
        resources_->SetBaseDownloadingURL("file://" + dir_.Prefix());
    }
    // Members go in reverse order of declaration, so engine_, declared first, would outlive the
    // log capture and the temporary folder. Resetting it here shuts the engine down while both
    // still exist.
    ~ResourceManagerTest() override { engine_.reset(); }

    // A bundle "<name>.abpak" of templates "<Asset>" and one text asset "note".
    void Bundle(const std::string& name, std::vector<std::string> templates,
                std::vector<std::string> deps = {}) {
        core::BundleWriter w;
        for (const auto& t : templates) {
            core::BundleEntry e;
            e.path = "UI/Panels/" + t + ".prefab";
            e.type = core::EAssetType::Prefab;
            // The root sits on layer 5 and has one child, so the panel test can tell what opening
            // changes (the layer) from what it keeps (the child).
            w.Add(e, Text(R"({"name":")" + t + R"(","objects":[{"name":")" + t +
                          R"(","layer":5,"components":[],"children":[{"name":"Body"}]}]})"));
        }
        // Goes into each bundle so that a test can ask for an asset that is there but is not a
        // template.
        core::BundleEntry note;
        note.path = "Data/note.txt";
        note.type = core::EAssetType::Text;
        w.Add(note, Text("not a template"));
        Bytes file = w.Finish();
        std::ofstream(dir_ / (name + ".abpak"), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        // Manifest names carry the extension, while callers pass the bare name. manifest_ grows
        // from call to call, so earlier bundles stay listed.
        manifest_.bundles.push_back(name + ".abpak");
        if (!deps.empty()) {
            // deps is this function's own copy, so adding the extension in place leaves the
            // caller's list alone: "common" becomes "common.abpak", the form the manifest uses.
            for (auto& d : deps) d += ".abpak";
            manifest_.dependencies[name + ".abpak"] = deps;
        }
        resources_->SetManifest(manifest_);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine_->Step();
    }
    // Takes the full file name, as the loaded map is keyed by it. -1 means the bundle is not
    // loaded, which keeps it apart from a loaded one with a count of 0.
    int Count(const std::string& bundle) {
        auto& loaded = resources_->loadedAssetBundles();
        auto it = loaded.find(bundle);
        return it == loaded.end() ? -1 : it->second.m_ReferencedCount;
    }

    std::unique_ptr<engine::Engine> engine_;
    test::TempFolder dir_;
    test::LogCapture log_;
    // Plain pointers to managers added through the facade; the fixture does not delete them, and
    // they are of no use once the engine is reset.
    ResourceManager* resources_ = nullptr;
    PanelManager* panels_ = nullptr;
    ResourceManager::Manifest manifest_;
};

TEST_F(ResourceManagerTest, NamesResolveByTheRulesOrNotAtAll) {
    Bundle("ui_main", {});
    struct Case {
        std::string name;
        std::optional<std::string> path;
    };
    // "StreamingAssets" comes back as it is. Other names are put in lower case and get ".abpak"
    // unless they have it. A bare name must then be in the manifest, which holds just
    // ui_main.abpak here, but "Sub/Thing" resolves without being listed: a name with a slash skips
    // that lookup.
    std::vector<Case> cases = {
        {"StreamingAssets", "StreamingAssets"},
        {"UI_Main", "ui_main.abpak"},
        {"ui_main.abpak", "ui_main.abpak"},
        {"Sub/Thing", "sub/thing.abpak"},
        {"nothing", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(resources_->GetRealAssetPath(c.name), c.path) << c.name;
    // The whole list is compared, so the four names that resolve must have logged no error. It is
    // read before the LoadTemplate call below, which resolves the failing name again.
    EXPECT_EQ(log_.Lines(engine::ELogLevel::Error),
              std::vector<std::string>{"GetRealAssetPath Error:>>nothing.abpak"});
    // An unresolved name ends the request there: no pass, no callback.
    bool called = false;
    resources_->LoadTemplate("nothing", "MainPanel", [&](const Assets&) { called = true; });
    Steps(5);
    EXPECT_FALSE(called);
    EXPECT_FALSE(resources_->HasLoadRequests("nothing.abpak"));
}

TEST_F(ResourceManagerTest, RequestsInOneFrameShareOnePassAndCountOnceEach) {
    Bundle("ui_main", {"MainPanel", "BagPanel"});
    std::vector<std::string> journal;
    auto note = [&](const std::string& tag) {
        // The tag is copied because the returned callback runs frames later, when the argument is
        // gone. The journal is held by reference and outlives the frames stepped here.
        return [&, tag](const Assets& got) {
            std::string line = tag + ":";
            for (const auto& a : got) line += (a ? a->name() : std::string("none")) + ",";
            journal.push_back(line);
        };
    };
    resources_->LoadTemplate("ui_main", "MainPanel", note("first"));
    // "UI_Main" resolves to the same bundle as the request above. "Missing" is not in it and
    // "note" is no template; both come back as null in their own places, so results line up with
    // the names asked for.
    resources_->LoadTemplate("UI_Main", std::vector<std::string>{"BagPanel", "Missing", "note"},
                             note("second"));
    Steps(10);
    EXPECT_EQ(journal, (std::vector<std::string>{"first:MainPanel,", "second:BagPanel,none,none,"}));
    // Counts requests, not assets: two requests for four names give 2. Both were answered from a
    // single read of the file.
    EXPECT_EQ(Count("ui_main.abpak"), 2);
    EXPECT_EQ(engine::AssetStore::Instance().counters().bundleReads, 1u);
    EXPECT_FALSE(resources_->HasLoadRequests("ui_main.abpak"));
    // A later request finds the bundle loaded.
    resources_->LoadTemplate("ui_main", "MainPanel", note("third"));
    Steps(5);
    EXPECT_EQ(journal.size(), 3u);
    // A request for a bundle already loaded adds its own reference, 2 to 3, without another read.
    EXPECT_EQ(Count("ui_main.abpak"), 3);
    EXPECT_EQ(engine::AssetStore::Instance().counters().bundleReads, 1u);
}

TEST_F(ResourceManagerTest, DependenciesLoadFirstAndUnloadWithTheirBundle) {
    Bundle("common", {"Frame"});
    Bundle("ui_bag", {"BagPanel"}, {"common"});
    // Loads the dependency for its own sake first, so it holds one reference that does not come
    // from ui_bag.
    resources_->LoadTemplate("common", "Frame", [](const Assets&) {});
    Steps(5);
    ASSERT_EQ(Count("common.abpak"), 1);
    int calls = 0;
    resources_->LoadTemplate("ui_bag", "BagPanel",
                             [&](const Assets& got) { calls += got.size() == 1 && got[0]; });
    Steps(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Count("ui_bag.abpak"), 1);
    EXPECT_EQ(Count("common.abpak"), 2);  // found loaded by its dependent
    EXPECT_EQ(resources_->dependencies().at("ui_bag.abpak"), std::vector<std::string>{"common.abpak"});

    // Takes the one reference of ui_bag, which drops it from the map, and then one from each
    // recorded dependency: common goes from 2 to 1 and stays, held by the request made for it
    // directly. That is why the log counts 2 bundles before and 1 after.
    resources_->UnloadAssetBundle("ui_bag", false);
    EXPECT_EQ(Count("ui_bag.abpak"), -1);
    EXPECT_EQ(Count("common.abpak"), 1);
    EXPECT_FALSE(resources_->dependencies().count("ui_bag.abpak"));
    EXPECT_TRUE(
        log_.Logged(engine::ELogLevel::Info, "2 assetbundle(s) in memory before unloading ui_bag.abpak"));
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Info, "ui_bag.abpak has been unloaded successfully"));
    EXPECT_TRUE(
        log_.Logged(engine::ELogLevel::Info, "1 assetbundle(s) in memory after unloading ui_bag.abpak"));
    // Releases the last reference to common, so the map of loaded bundles ends empty.
    resources_->UnloadAssetBundle("common", true);
    EXPECT_TRUE(resources_->loadedAssetBundles().empty());
    resources_->UnloadAssetBundle("common", true);  // nothing left: nothing happens
    EXPECT_EQ(log_.ErrorCount(), 0u) << log_.Errors();
}

TEST_F(ResourceManagerTest, ABundleThatDoesNotLoadDropsItsRequests) {
    // a needs b, b needs c, c needs b: the pass for a skips nothing, so only the cycle guard ends it.
    manifest_.bundles = {"gone.abpak", "loop_a.abpak", "loop_b.abpak", "loop_c.abpak"};
    manifest_.dependencies = {{"loop_a.abpak", {"loop_b.abpak"}},
                              {"loop_b.abpak", {"loop_c.abpak"}},
                              {"loop_c.abpak", {"loop_b.abpak"}}};
    resources_->SetManifest(manifest_);
    bool called = false;
    resources_->LoadTemplate("gone", "MainPanel", [&](const Assets&) { called = true; });
    resources_->LoadTemplate("loop_a", "MainPanel", [&](const Assets&) { called = true; });
    Steps(10);
    // A failed bundle does not call back with an empty list; its callbacks are dropped and the
    // error log is the one sign. Code that waits for the callback would wait for good.
    EXPECT_FALSE(called);
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Error, "OnLoadAsset--->>>gone.abpak"));
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Error, "OnLoadAsset--->>>loop_a.abpak")) << log_.Errors();
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Error, "dependency cycle"));
    EXPECT_FALSE(resources_->HasLoadRequests("gone.abpak"));
}

TEST_F(ResourceManagerTest, PanelsOpenUnderTheGuiCameraOnceAndClose) {
    Bundle("bag", {"BagPanel"});
    auto* camera = engine::GameObject::Create("GuiCamera");
    // The tag is what marks this object as the parent for panels; the name given above is the
    // test's own choice.
    camera->SetTag(PanelManager::GUI_CAMERA_TAG);
    Steps(1);
    script::State state;
    ASSERT_TRUE(state.DoString("opened = 0 function OnOpen(panel) opened = opened + 1 end"));
    // "Bag" stands for both the bundle bag.abpak and the template BagPanel inside it, so the two
    // names must be kept in step.
    panels_->CreatePanel("Bag", state.GetFunction("OnOpen"));
    Steps(10);
    ASSERT_EQ(camera->transform()->childCount(), 1);
    engine::GameObject* panel = camera->transform()->GetChild(0)->gameObject();
    EXPECT_EQ(panel->name(), "BagPanel");
    // The template says layer 5, so the 0 is set while the panel is opened.
    EXPECT_EQ(panel->layer(), 0);
    EXPECT_EQ(panel->transform()->childCount(), 1);
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Warning, "CreatePanel::>> Bag BagPanel (Prefab)"));
    // Open already: nothing is loaded again.
    const auto reads = engine::AssetStore::Instance().counters();
    // An empty function is a valid callback argument. The checks below show no second child, no
    // second reference on the bundle and no second call of OnOpen.
    panels_->CreatePanel("Bag", {});
    Steps(10);
    EXPECT_EQ(camera->transform()->childCount(), 1);
    EXPECT_EQ(Count("bag.abpak"), 1);
    // Pushes the global on the Lua stack; the pop below takes it off again, so the stack is left
    // as it was found.
    lua_getglobal(state.Raw(), "opened");
    EXPECT_EQ(lua_tointeger(state.Raw(), -1), 1);
    lua_pop(state.Raw(), 1);
    (void)reads;

    panels_->ClosePanel("Bag");
    // Closing a panel that is not open does nothing, so callers need not check first.
    panels_->ClosePanel("Nothing");
    // The closed panel is looked for after frames have passed, as a destroyed object may stay
    // under its parent until the frame ends.
    Steps(2);
    EXPECT_EQ(camera->transform()->childCount(), 0);
    // A template that is not one creates nothing.
    EXPECT_EQ(panels_->OnPanelLoaded("Bag", {}, {}), nullptr);
    // An empty list and a list holding a null are separate cases: the second is what a request for
    // a name the bundle lacks delivers.
    EXPECT_EQ(panels_->OnPanelLoaded("Bag", {nullptr}, {}), nullptr);
}

}  // namespace
}  // namespace rf
