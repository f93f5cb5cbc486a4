// The asset request service on a real frame loop with the real scheduler and asset store: merged
// requests, dependencies, lock names and their release, and what happens to bad bundles.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "client/assets/AssetRequestService.h"
#include "client/assets/MvAtlasManager.h"
#include "client/update/MvResourceManager.h"
#include "core/assets/AtlasTable.h"
#include "core/assets/BundleWriter.h"
#include "core/formats/BundleList.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Paths.h"
#include "engine/Transform.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/PrefabAsset.h"
#include "engine/assets/TextAsset.h"
#include "engine/scenes/SceneFileError.h"
#include "engine/scenes/SceneLoader.h"
#include "engine/scenes/SceneWriter.h"
#include "engine/ui/Image.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace rf {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Drives the asset request service through a real engine that the tests step by hand, then checks
// callbacks, store counters, pending requests and the log. The first fixture answers the service's
// catalog and locator from two maps and a temporary folder, so a test decides which bundle a name
// leads to. The second sets no catalog and instead writes bundles and a resource list into the
// data folder. In both, the engine is built before the service is fetched. Requests made with Load
// make progress as frames are stepped, while LoadLocalResource delivers before it returns.
class AssetRequestServiceTest : public ::testing::Test {
  protected:
    AssetRequestServiceTest() {
        engine::Settings settings;
        settings.clock = engine::EClockMode::Fixed;
        engine_ = std::make_unique<engine::Engine>(settings);
        service_ = &AssetRequestService::Current();
        // Asset names are tried before bundle names: "ui_0" gives "ui" through assetMap_, then the
        // record of "ui". A mapped asset whose bundle has no record makes at() throw, so the two
        // maps must be changed together.
        service_->SetCatalog([this](const std::string& name) -> std::optional<AssetBundleRecord> {
            if (auto it = assetMap_.find(name); it != assetMap_.end()) return records_.at(it->second);
            if (auto it = records_.find(name); it != records_.end()) return it->second;
            return std::nullopt;
        });
        // Bundle "ui" becomes the file URL of "ui.abpak" in the temporary folder, the same name
        // Bundle() writes.
        service_->SetLocator(
            [this](const std::string& bundle) { return "file://" + (dir_ / (bundle + ".abpak")); });
    }
    // Members die in reverse order, which would leave engine_ until last, after the maps, log
    // capture and folder that its service still refers to. The explicit reset ends the engine
    // while they exist.
    ~AssetRequestServiceTest() override { engine_.reset(); }

    // A bundle of byte assets "<name>_<i>", each holding its own name; entered in the catalog.
    void Bundle(const std::string& name, int assets, std::vector<std::string> deps = {},
                std::size_t size = 16) {
        core::BundleWriter w;
        for (const auto& d : deps) w.AddDependency(d);
        for (int i = 0; i < assets; ++i) {
            core::BundleEntry e;
            e.path = "Data/" + name + "_" + std::to_string(i) + ".bytes";
            e.type = core::EAssetType::Bytes;
            // The catalog key is the file stem of the path: "Data/ui_0.bytes" is requested as
            // "ui_0".
            std::string key = name + "_" + std::to_string(i);
            Bytes data(key.begin(), key.end());
            // Pads with spaces up to size but never cuts the name short: "ui_0" with the default
            // 16 becomes four letters and twelve blanks. Journal() strips the blanks again.
            data.resize(std::max(size, data.size()), ' ');
            w.Add(e, data);
            assetMap_[key] = name;
        }
        Bytes file = w.Finish();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a request can read it.
        std::ofstream(dir_ / (name + ".abpak"), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        // deps is moved here, after the loop above has copied its names into the writer. A second
        // call with the same name replaces both the file and the record.
        records_[name] = {name, std::move(deps)};
    }

    // Calls land in the journal as "name:text-of-asset:arg".
    MvResourceLoadCallback Journal() {
        // The returned handler captures the fixture, so one test can pass it to several requests
        // and see their delivery order in a single list.
        return [this](const std::string& name, const std::shared_ptr<engine::Asset>& asset,
                      const std::vector<std::any>& args) {
            // A missing asset and one that is not text both give a null pointer here and are
            // journalled as "?".
            auto* text = dynamic_cast<engine::TextAsset*>(asset.get());
            std::string body = text ? std::string(text->text()) : "?";
            // For a body of blanks alone, find_last_not_of returns npos; adding 1 wraps to 0 and
            // the whole string is erased.
            body.erase(body.find_last_not_of(' ') + 1);
            // any_cast needs the exact type, so callers pass std::string("first"); a bare literal
            // would be stored as a char pointer and throw.
            journal_.push_back(name + ":" + body + ":" +
                               (args.empty() ? "" : std::any_cast<std::string>(args[0])));
        };
    }

    // Returns the number of frames stepped, 0 if the condition already holds. The condition is not
    // tested after the last step, so a result equal to limit means it was not seen to hold;
    // callers still assert the outcome themselves.
    int StepUntil(const std::function<bool()>& done, int limit = 100) {
        for (int f = 0; f < limit; ++f) {
            if (done()) return f;
            engine_->Step();
        }
        return limit;
    }
    const engine::AssetStore::Counters& Counters() { return engine::AssetStore::Instance().counters(); }

    std::unique_ptr<engine::Engine> engine_;
    test::TempFolder dir_;
    test::LogCapture log_;
    AssetRequestService* service_ = nullptr;
    // Asset name to bundle name. Together with records_ this is the whole catalog, and the catalog
    // lambda reads both at lookup time, so changes take effect without setting it again.
    std::map<std::string, std::string> assetMap_;
    // Bundle name to its record, which carries the dependencies the service follows.
    std::map<std::string, AssetBundleRecord> records_;
    std::vector<std::string> journal_;
};

TEST_F(AssetRequestServiceTest, ABurstOfRequestsCostsOneReadPerBundleAndOneLoadPerAsset) {
    // Twenty bundles of ten assets, each asset padded to 65536 bytes.
    for (int b = 0; b < 20; ++b) Bundle("b" + std::to_string(b), 10, {}, 64u << 10);
    std::map<std::string, int> calls;
    // Counts a call only when an asset arrived under the name asked for, so a failed or mixed-up
    // delivery shows as a missing count below.
    auto count = [&](const std::string& name, const std::shared_ptr<engine::Asset>& asset,
                     const std::vector<std::any>&) {
        if (asset && asset->name() == name) ++calls[name];
    };
    // i % 20 picks the bundle and i / 20 % 10 the asset, so i = 37 asks for "b17_1". The pattern
    // repeats after 200 requests, which gives 10000 / 200 = 50 calls per asset.
    for (int i = 0; i < 10000; ++i)
        service_->Load("b" + std::to_string(i % 20) + "_" + std::to_string(i / 20 % 10), "", count);
    // Waits for the bundle requests as well: the empty lock name lets the bundles go once their
    // assets are delivered.
    int frames =
        StepUntil([&] { return service_->assetRequests().empty() && service_->bundleRequests().empty(); });
    // A stalled queue makes StepUntil return 100, so this bound catches a hang as well as slow
    // progress.
    EXPECT_LE(frames, 30);
    EXPECT_EQ(Counters().bundleReads, 20u);
    EXPECT_EQ(Counters().assetLoads, 200u);
    ASSERT_EQ(calls.size(), 200u);
    for (const auto& [name, n] : calls) EXPECT_EQ(n, 50) << name;
    EXPECT_EQ(log_.ErrorCount(), 0u) << log_.Errors();
}

TEST_F(AssetRequestServiceTest, DuplicatesMergeInRequestOrderAndTheSecondLockIsIgnored) {
    Bundle("ui", 2);
    service_->Load("ui_0", "", Journal(), {std::string("first")});
    // The same asset is already pending with lock "", and that first lock stands. Were "UI" taken
    // over, the bundle would still be held at the end of the test.
    service_->Load("ui_0", "UI", Journal(), {std::string("second")});
    service_->Load("ui_1", "", Journal(), {std::string("third")});
    StepUntil([&] { return journal_.size() == 3; });
    EXPECT_EQ(journal_, (std::vector<std::string>{"ui_0:ui_0:first", "ui_0:ui_0:second", "ui_1:ui_1:third"}));
    EXPECT_EQ(Counters().bundleReads, 1u);
    // Loaded with lock "": released on the first idle frame, the delivered assets still valid.
    engine_->Step();
    EXPECT_TRUE(service_->bundleRequests().empty());
    EXPECT_EQ(engine::AssetStore::Instance().LoadedBundles().size(), 0u);
}

// Covers the three fates of a bundle: no lock, a lock that is unloaded, and a lock that is left
// alone.
TEST_F(AssetRequestServiceTest, LockedBundlesStayUntilTheirNameIsUnloaded) {
    Bundle("locked", 1);
    Bundle("free", 1);
    Bundle("other", 1);
    std::shared_ptr<engine::Asset> kept;
    // Keeps a reference to the asset beyond the callback, to check it after its bundle has been
    // released.
    service_->Load("locked_0", "UI", [&](auto&, auto& asset, auto&) { kept = asset; });
    service_->Load("free_0", "", Journal());
    service_->Load("other_0", "Scene", Journal());
    // Waits for the asset requests alone; release happens on a later idle frame, hence the extra
    // step that follows.
    StepUntil([&] { return service_->assetRequests().empty(); });
    engine_->Step();
    EXPECT_EQ(service_->bundleRequests().size(), 2u);  // "free" went on the idle frame
    EXPECT_TRUE(service_->bundleRequests().count("locked"));
    // Unload just queues the name, and asking twice leaves one entry. The bundle goes when the
    // next step works through the queue.
    service_->Unload("UI");
    service_->Unload("UI");
    EXPECT_EQ(service_->unloadRequests().size(), 1u);
    engine_->Step();
    EXPECT_EQ(service_->bundleRequests().size(), 1u);
    EXPECT_TRUE(service_->bundleRequests().count("other"));
    EXPECT_TRUE(service_->unloadRequests().empty());
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->IsAlive());  // releasing a bundle keeps what was taken from it
}

TEST_F(AssetRequestServiceTest, DependenciesLoadFirstOnceAndABundleCanBeNamedDirectly) {
    Bundle("common", 3);
    Bundle("panel", 1, {"common"});
    Bundle("shop", 1, {"common"});
    service_->Load("panel_0", "UI", Journal());
    StepUntil([&] { return !journal_.empty(); });
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Info, "Load \"common\" From file://"));
    // Three assets of "common" plus "panel_0" make 4; the dependency is loaded whole although none
    // of its assets was requested.
    EXPECT_EQ(Counters().assetLoads, 4u);  // every asset of the dependency, then the one asked for
    service_->Load("shop_0", "UI", Journal());
    StepUntil([&] { return journal_.size() == 2; });
    // The three reads are common, panel and shop. Reading "common" again for "shop_0" would make
    // it 4.
    EXPECT_EQ(Counters().bundleReads, 3u);  // common was already loaded
    // A request naming a bundle loads that bundle, then its asset of the same name (none here).
    Bundle("ui_main", 1);
    // Lets the name resolve to the bundle itself. That bundle holds just "ui_main_0", so the
    // bundle loads but the asset lookup in it fails.
    assetMap_["ui_main"] = "ui_main";
    service_->Load("ui_main", "", Journal());
    StepUntil([&] { return service_->assetRequests().empty(); });
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Error, "Load \"ui_main\" Fail !! Asset Not Found In Bundle."));
    // Still the two earlier deliveries: a failed request does not call its handler.
    EXPECT_EQ(journal_.size(), 2u);
}

TEST_F(AssetRequestServiceTest, BadBundlesDropTheirHandlersAndCyclesAreReported) {
    Bundle("a", 1, {"b"});
    Bundle("b", 1, {"a"});
    service_->Load("a_0", "", Journal());
    // Writes a good bundle first to get its catalog entries, then overwrites the file, so the
    // failure comes from parsing the contents and not from the lookup.
    Bundle("broken", 1);
    { std::ofstream(dir_ / "broken.abpak", std::ios::binary | std::ios::trunc) << "RFAB garbage"; }
    service_->Load("broken_0", "", Journal());
    // A catalog entry without a file: the name resolves, and opening the bundle is what fails.
    records_["gone"] = {"gone", {}};
    assetMap_["gone_0"] = "gone";
    service_->Load("gone_0", "", Journal());
    // Known to neither map, so there is no bundle to fetch and the error is the "not found" one
    // instead of a fetch error.
    service_->Load("nowhere", "", Journal());
    int frames = StepUntil([&] { return service_->assetRequests().empty(); });
    EXPECT_LT(frames, 30);
    // The streamed journal_[0] is evaluated just when the expectation fails, that is when the
    // journal has an entry.
    EXPECT_TRUE(journal_.empty()) << journal_[0];
    // The message spells the path from the requested bundle back to the repeated one, and names
    // "b", the bundle whose dependency closes the circle.
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Error,
                            "Load \"b\" Fail !! WebFetch Error : dependency cycle a -> b -> a"))
        << log_.Errors();
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Error, "Load \"broken_0\" Fail !! WebFetch Error : bundle:"))
        << log_.Errors();
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Error, "Load \"gone_0\" Fail !! WebFetch Error : cannot open"))
        << log_.Errors();
    EXPECT_TRUE(log_.Logged(engine::ELogLevel::Error, "Load \"nowhere\" Fail !! Asset Not Found In Bundle."));
}

TEST_F(AssetRequestServiceTest, BuiltInsAreTheFallbackAndAThrowingHandlerStopsNobody) {
    auto builtIn =
        std::make_shared<engine::TextAsset>("Lua/boot.txt", core::EAssetType::Text, Bytes{'b', 'i'});
    // Both catalog maps are empty in this test, so "boot" reaches this lookup; a null result means
    // there is no such built-in.
    service_->SetBuiltIns([&](const std::string& name) { return name == "boot" ? builtIn : nullptr; });
    // The exception is caught and logged for this handler, and the journal handler merged into the
    // same request still runs.
    service_->Load("boot", "", [](auto&, auto&, auto&) { throw std::runtime_error("script broke"); });
    service_->Load("boot", "", Journal());
    service_->Load("", "", Journal());  // nothing for an empty name
    StepUntil([&] { return service_->assetRequests().empty(); });
    // One entry, ending in an empty argument because none was passed; the empty name added
    // nothing.
    EXPECT_EQ(journal_, std::vector<std::string>{"boot:bi:"});
    EXPECT_TRUE(
        log_.Logged(engine::ELogLevel::Error, "Load \"boot\" Fail !! Callback Exception : script broke"));
}

TEST_F(AssetRequestServiceTest, AtlasManagerFilesSpritesByAtlasAndNameFirstOneWinning) {
    core::BundleWriter w;
    core::BundleEntry tex;
    tex.path = "UI/Atlas/Main.png";
    tex.type = core::EAssetType::Texture;
    // 8 by 8 at one byte per pixel needs the 64 bytes passed below.
    tex.texture = {8, 8, core::EPixelStore::Alpha8};
    w.Add(tex, Bytes(64, 255));
    std::vector<std::string> paths = {"UI/Main/Main_ok.sprite", "UI/Other/Main_ok.sprite",
                                      "UI/Shop/Shop_buy.sprite"};
    for (const auto& p : paths) {
        core::BundleEntry e;
        e.path = p;
        e.type = core::EAssetType::Sprite;
        e.sprite.texture = tex.path;
        // Gives the duplicate from "Other" a 2 by 2 rectangle and the rest 4 by 4; elements 2 and
        // 3 are width and height.
        e.sprite.rect[2] = e.sprite.rect[3] = p.find("Other") != std::string::npos ? 2.f : 4.f;
        w.Add(e, {});
    }
    core::AtlasTable atlas;
    // Runs parallel to spritePaths: entry i is the atlas of path i. The first two both file
    // "Main_ok" under "Main", which sets up the duplicate.
    atlas.atlasNames = {"Main", "Main", "Shop"};
    atlas.spritePaths = paths;
    core::BundleEntry table;
    table.path = "UI/Atlas.asset";
    table.type = core::EAssetType::Atlas;
    w.Add(table, atlas.Serialize());
    Bytes file = w.Finish();
    std::ofstream(dir_ / "ui_atlas.abpak", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    records_["ui_atlas"] = {"ui_atlas", {}};
    assetMap_["Atlas"] = "ui_atlas";

    MvAtlasManager::Initialize();
    // Initialize only starts the load; the flag turns true after frames have been stepped.
    EXPECT_FALSE(MvAtlasManager::initialized);
    StepUntil([] { return bool(MvAtlasManager::initialized); });
    ASSERT_TRUE(MvAtlasManager::initialized);
    auto ok = MvAtlasManager::Get("Main", "Main_ok");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->path(), "UI/Main/Main_ok.sprite");  // the later sprite of the same name is skipped
    EXPECT_TRUE(MvAtlasManager::Get("Shop", "Shop_buy"));
    // The sprite exists, but under "Main": atlas and name must both match.
    EXPECT_FALSE(MvAtlasManager::Get("Shop", "Main_ok"));
    EXPECT_FALSE(MvAtlasManager::Get("Nope", "Main_ok"));
    EXPECT_TRUE(service_->bundleRequests().count("ui_atlas"));  // kept under "UI"

    // A table that does not load leaves an empty lookup, initialized all the same.
    assetMap_.erase("Atlas");
    // Removed along with the asset entry, since an asset still mapped to a missing record would
    // make the catalog throw instead of reporting an unknown name.
    records_.erase("ui_atlas");
    MvAtlasManager::Initialize();
    StepUntil([] { return bool(MvAtlasManager::initialized); });
    EXPECT_TRUE(MvAtlasManager::initialized);
    // The same lookup succeeded before, so this shows that the second run dropped the earlier
    // sprites.
    EXPECT_FALSE(MvAtlasManager::Get("Main", "Main_ok"));
}

// No catalog: the service finds bundles the way a running client does, in the files installed under
// the data folder, and serves the scene files' asset fields from them.
class InstalledBundlesTest : public ::testing::Test {
  protected:
    InstalledBundlesTest() {
        engine::Settings settings;
        settings.clock = engine::EClockMode::Fixed;
        // dir_ is declared before engine_, so the folder exists when these paths are formed.
        settings.dataPath = dir_ / "data";
        settings.appPath = dir_ / "app";
        engine_ = std::make_unique<engine::Engine>(settings);
        service_ = &AssetRequestService::Current();
        // Connects the service to this engine, so that an asset key in a scene field, such as an
        // image's sprite, is looked up in the installed bundles.
        AssetRequestService::ServeSceneFields(*engine_);
    }
    // Ends the engine while the log capture, which is declared after it and would be destroyed
    // first, still exists.
    ~InstalledBundlesTest() override { engine_.reset(); }

    std::filesystem::path Data() const { return engine::Paths::persistentDataPath(); }
    void Install(const std::string& name, core::BundleWriter& w) {
        Bytes file = w.Finish();
        std::ofstream(Data() / (name + ".abpak"), std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    // The installed resource list: bundle name to its asset paths and dependencies.
    void List(
        const std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>>& bundles) {
        core::BundleContainer list;
        list.version = "1";
        for (const auto& [name, parts] : bundles) {
            core::BundleInfo& info = list.bundles[name];
            info.name = name;
            info.assets = parts.first;
            info.dependencies = parts.second;
        }
        // Truncates, so each call replaces the whole list and a bundle left out is no longer
        // listed, even if its file remains.
        std::ofstream(Data() / "ResourceList.dat", std::ios::trunc) << list.Write(false);
    }
    // The UI bundle: an 8x4 texture and the sprite "Main_ok" on its right half.
    void UiBundle() {
        core::BundleWriter w;
        core::BundleEntry tex;
        tex.path = "UI/Atlas/Main.png";
        tex.type = core::EAssetType::Texture;
        tex.texture = {8, 4, core::EPixelStore::Alpha8};
        w.Add(tex, Bytes(32, 255));
        core::BundleEntry sprite;
        sprite.path = "UI/Atlas/Main/Main_ok.sprite";
        sprite.type = core::EAssetType::Sprite;
        sprite.sprite.texture = tex.path;
        // Left edge 4 and width 4 on a texture 8 wide: the right half. Height 4 is the full
        // height.
        sprite.sprite.rect[0] = 4;
        sprite.sprite.rect[2] = sprite.sprite.rect[3] = 4;
        w.Add(sprite, {});
        Install("ui", w);
    }
    // The effects bundle: a prefab whose image names a sprite by key.
    void FxBundle(const std::string& spriteKey) {
        // The key is spliced into the JSON text unescaped, so it must not contain quotes or
        // backslashes.
        const std::string scene = R"({"name": "Fx", "objects": [{"name": "Fx", "children": [{"name": "Spark",
            "components": [{"kind": "RectTransform"}, {"kind": "Image", "sprite": {"asset": ")" +
                                  spriteKey + R"("}}]}]}]})";
        core::BundleWriter w;
        w.AddDependency("ui");
        core::BundleEntry e;
        e.path = "Effects/Fx.prefab";
        e.type = core::EAssetType::Prefab;
        w.Add(e, Bytes(scene.begin(), scene.end()));
        Install("fx", w);
    }
    // Capturing a local by reference works because the callback runs before LoadLocalResource
    // returns. Without a delivery the result stays null.
    std::shared_ptr<engine::Asset> LoadNow(const std::string& name) {
        std::shared_ptr<engine::Asset> got;
        service_->LoadLocalResource(name, "",
                                    [&](const std::string&, const std::shared_ptr<engine::Asset>& a,
                                        const std::vector<std::any>&) { got = a; });
        return got;
    }

    test::TempFolder dir_;
    std::unique_ptr<engine::Engine> engine_;
    test::LogCapture log_;
    AssetRequestService* service_ = nullptr;
};

TEST_F(InstalledBundlesTest, APrefabsSpriteComesFromAnotherInstalledBundleAndDumpsBackByKey) {
    UiBundle();
    FxBundle("Main_ok");
    List({{"ui", {{"UI/Atlas/Main.png", "UI/Atlas/Main/Main_ok.sprite"}, {}}},
          {"fx", {{"Effects/Fx.prefab"}, {"ui"}}}});
    auto prefab = std::dynamic_pointer_cast<engine::PrefabAsset>(LoadNow("Fx"));
    ASSERT_TRUE(prefab) << log_.Errors();
    engine::GameObject* fx = prefab->Instantiate();
    auto* image = fx->transform()->Find("Spark")->gameObject()->GetComponent<engine::Image>();
    ASSERT_TRUE(image && image->sprite());
    EXPECT_EQ(image->sprite()->name(), "Main_ok");
    EXPECT_EQ(image->sprite()->rect().x, 4.f);
    EXPECT_EQ(image->sprite()->texture()->width(), 8);
    // A second instance shares the sprite; a dump names it by key and loads back into the same tree.
    engine::GameObject* again = prefab->Instantiate();
    EXPECT_EQ(again->transform()->Find("Spark")->gameObject()->GetComponent<engine::Image>()->sprite(),
              image->sprite());
    nlohmann::json dump;
    engine::SceneWriter(engine_->Kinds()).WriteObject(*fx, dump);
    const std::string text = dump.dump();
    EXPECT_NE(text.find(R"("sprite":{"asset":"Main_ok"})"), std::string::npos) << text;
    // The dump describes one object, while the loader takes a document, so it is wrapped in a name
    // and an objects array first.
    nlohmann::json document = {{"name", "Dump"}, {"objects", nlohmann::json::array({dump})}};
    auto back = engine::SceneLoader(engine_->Kinds()).InstantiateDocument(document, "dump.json", nullptr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->transform()->Find("Spark")->gameObject()->GetComponent<engine::Image>()->sprite(),
              image->sprite());
    EXPECT_EQ(log_.ErrorCount(), 0u) << log_.Errors();
}

TEST_F(InstalledBundlesTest, AnUnknownOrMistypedKeyFailsTheLoadWithOneErrorNamingFileObjectAndField) {
    UiBundle();
    struct Case {
        std::string key;
        std::string reason;
    };
    // Three ways to fail: a key listed nowhere, the stem of the texture "Main.png", and a sprite
    // listed in bundle "gone", whose file is never written.
    const std::vector<Case> cases = {
        {"Nope", "sprite \"Nope\" is neither a built-in resource nor in an installed bundle"},
        {"Main", "sprite \"Main\" is a Texture2D, not a sprite"},
        {"Gone", "sprite \"Gone\" is listed in bundle \"gone\", which is not installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        FxBundle(c.key);
        List({{"ui", {{"UI/Atlas/Main.png", "UI/Atlas/Main/Main_ok.sprite"}, {}}},
              {"fx", {{"Effects/Fx.prefab"}, {"ui"}}},
              {"gone", {{"Gone.sprite"}, {}}}});
        // Loading the prefab succeeds even with a bad key; the key is resolved, and fails, in
        // Instantiate.
        auto prefab = std::dynamic_pointer_cast<engine::PrefabAsset>(LoadNow("Fx"));
        ASSERT_TRUE(prefab);
        try {
            prefab->Instantiate();
            // Reached when nothing was thrown. An exception of another type passes the handler
            // below and also fails the test.
            ADD_FAILURE() << "the prefab built";
        } catch (const engine::SceneFileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("Effects/Fx.prefab"), std::string::npos) << what;
            EXPECT_NE(what.find("Fx/Spark"), std::string::npos) << what;
            EXPECT_NE(what.find("sprite"), std::string::npos) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
        // The error travels in the exception alone and is not logged a second time.
        EXPECT_EQ(log_.ErrorCount(), 0u) << log_.Errors();
        service_->Update();  // releases the unlocked bundles, so the next case reads its own file
    }
}

TEST_F(InstalledBundlesTest, TheUpdatesMapWinsOverAStaleListAndAChangedListIsReadAgain) {
    core::BundleWriter a;
    core::BundleEntry e;
    e.path = "Text/early.txt";
    e.type = core::EAssetType::Text;
    a.Add(e, {'e'});
    Install("a", a);
    core::BundleWriter b;
    e.path = "Text/late.txt";
    b.Add(e, {'l'});
    Install("b", b);
    List({{"a", {{"Text/early.txt"}, {}}}});
    // Gives "-" both when nothing was delivered and when the asset is not text.
    auto textOf = [&](const std::string& name) -> std::string {
        auto text = std::dynamic_pointer_cast<engine::TextAsset>(LoadNow(name));
        return text ? std::string(text->text()) : "-";
    };
    EXPECT_EQ(textOf("early"), "e");
    EXPECT_EQ(textOf("late"), "-");  // not listed yet
    // The update rewrites the list: the next lookup reads it again.
    List({{"a", {{"Text/early.txt"}, {}}}, {"b", {{"Text/late.txt"}, {}}}});
    EXPECT_EQ(textOf("late"), "l");
    EXPECT_EQ(textOf("b"), "-");  // a bundle name loads its asset of that name: none here
    // Once the full run has filled the asset map and the in-memory list, they are what counts, even
    // against a list on disk that says otherwise.
    List({{"a", {{"Text/early.txt"}, {}}}});
    core::BundleContainer fresh;
    fresh.bundles["b"].name = "b";
    fresh.bundles["b"].assets = {"Text/late.txt"};
    // The in-memory list and asset map are filled before loaded() is set, since that flag is what
    // makes lookups prefer them to the list on disk.
    MvResourceManager::bundleContainer() = fresh;
    MvResourceManager::assets() = {{"late", fresh.bundles["b"]}};
    MvResourceManager::loaded() = true;
    EXPECT_EQ(textOf("late"), "l");
    EXPECT_EQ(textOf("early"), "-");  // the installed list no longer speaks
    // Drops the errors logged by the failed lookups above, so the final count covers FindInstalled
    // alone, which reports through its out parameter.
    log_.Clear();
    std::string error;
    EXPECT_FALSE(service_->FindInstalled("a", error));  // nor is "a" a bundle the update knows
    EXPECT_EQ(error, "is neither a built-in resource nor in an installed bundle");
    EXPECT_EQ(log_.ErrorCount(), 0u) << log_.Errors();
}

}  // namespace
}  // namespace rf
