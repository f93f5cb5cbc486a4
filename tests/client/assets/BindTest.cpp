// The asset requests as scripts call them: Load with its args handed back, the data reader closed after
// its callback, packed files read through the same reader.
#include <gtest/gtest.h>

#include <fstream>

#include "client/assets/AssetRequestService.h"
#include "client/assets/PanelManager.h"
#include "client/assets/ResourceManager.h"
#include "client/assets/bind.h"
#include "client/context/Facade.h"
#include "client/faces/bind.h"
#include "client/update/bind.h"
#include "core/assets/BundleWriter.h"
#include "engine/GameObject.h"
#include "engine/Paths.h"
#include "engine/Transform.h"
#include "support/FaceFixture.h"

namespace rf {
namespace {

// Runs Lua snippets against the bound asset functions and reads the results back from script
// globals, errors and the log. Set-up registers the bindings, writes one bundle "data" with a text
// and a byte asset, and installs a catalog that sends both names to it. Load and LoadData need
// frames to be stepped before their callbacks have run, whereas the local, packed and file calls
// are checked straight after the script. The last test passes native managers into script
// functions and closes with failing network calls.
class AssetsFace : public test::FaceFixture {
  protected:
    void SetUp() override {
        // The base goes first because it prepares what Bind and the path calls below rely on.
        FaceFixture::SetUp();
        Bind({&faces::RegisterAll, &RegisterUpdateBindings, &RegisterAssetsBindings});
        core::BundleWriter w;
        auto add = [&](std::string path, core::EAssetType type, std::vector<std::uint8_t> data) {
            core::BundleEntry e;
            e.path = std::move(path);
            e.type = type;
            w.Add(e, std::move(data));
        };
        add("Text/hello.txt", core::EAssetType::Text, {'h', 'i'});
        // Four little-endian bytes for 42, then a spare byte. The spare one means a later read on
        // the kept reader fails because it is closed, not because the data ran out.
        add("Data/table.bytes", core::EAssetType::Bytes, {42, 0, 0, 0, 7});
        auto bytes = w.Finish();
        std::filesystem::create_directories(engine::Paths::persistentDataPath());
        std::ofstream(std::filesystem::path(engine::Paths::persistentDataPath()) / "data.abpak",
                      std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        AssetRequestService::Current().SetCatalog(
            [](const std::string& name) -> std::optional<AssetBundleRecord> {
                if (name == "hello" || name == "table") return AssetBundleRecord{"data", {}};
                return std::nullopt;
            });
    }
};

TEST_F(AssetsFace, LoadAndLoadDataFromScripts) {
    // The callbacks store into globals that are read after stepping. The reader is kept on
    // purpose, to be used once its callback is over.
    Run(R"(
        MvResourceManager.Load("hello", "", function(name, asset, args) got = name .. ":" .. asset.text .. args.mark end, {mark = "!"})
        MvResourceManager.LoadData("table", "", function(r) n = r:ReadInt32(); kept = r end)
        MvResourceManager.Load("", "", function() empty = true end)
    )");
    Steps(10);
    EXPECT_EQ(GlobalString("got"), "hello:hi!");
    EXPECT_EQ(Eval<int>("n"), 42);
    // GlobalString shows an unset global as "<nil>", so the callback for the empty name did not
    // run.
    EXPECT_EQ(GlobalString("empty"), "<nil>");
    EXPECT_NE(ErrorOf("kept:ReadByte()").find("reader is closed"), std::string::npos);
    EXPECT_TRUE(log->Entries().size() > 0);
    bool started = false;
    for (const auto& e : log->Entries()) started = started || e.text == "Read Data table Start !!";
    EXPECT_TRUE(started);
}

TEST_F(AssetsFace, PackedDataIsReadThroughTheSameReader) {
    // A length byte of 5 and five letters, six bytes in all. ReadString consumes the prefix and
    // the text, which leaves 0 bytes.
    std::ofstream(std::filesystem::path(engine::Paths::persistentDataPath()) / "pack.bin", std::ios::binary)
        << std::string("\x05hello", 6);
    Run(R"(MvResourceManager.LoadResourcePackedData("pack.bin", function(r) s = r:ReadString(); left = r.Length - r.Position end))");
    EXPECT_EQ(GlobalString("s"), "hello");
    EXPECT_EQ(Eval<int>("left"), 0);
    // A missing packed file raises a script error naming the file, instead of calling back with
    // nothing.
    EXPECT_NE(ErrorOf("MvResourceManager.LoadResourcePackedData('missing.bin', function() end)")
                  .find("missing.bin"),
              std::string::npos);
}

TEST_F(AssetsFace, LocalLoadsHappenAtOnce) {
    // No frame is stepped in this test, so the globals prove that the callbacks ran inside the
    // calls. The last argument "?" comes back unchanged.
    Run(R"(
        MvResourceManager.LoadLocalAsset("hello", "L", function(name, asset, args) got = asset.text .. args end, "?")
        MvResourceManager.LoadLocalData("table", "L", function(r) n = r:ReadInt32() end)
        MvResourceManager.LoadLocalAsset("nowhere", "", function() called = true end)
    )");
    EXPECT_EQ(GlobalString("got"), "hi?");
    EXPECT_EQ(Eval<int>("n"), 42);
    EXPECT_EQ(GlobalString("called"), "<nil>");
    bool notExist = false;
    // Compares the whole entry, including its trailing space.
    for (const auto& e : log->Entries())
        notExist = notExist || e.text == "LoadLocalResource nowhere not exist !! ";
    EXPECT_TRUE(notExist);
    EXPECT_EQ(AssetRequestService::Current().bundleRequests().count("data"), 1u);  // kept under lock "L"

    std::filesystem::remove(std::filesystem::path(engine::Paths::persistentDataPath()) / "data.abpak");
    // Each name now leads to bundle "gone", which has no file, so the load gets past the lookup
    // and fails on reading.
    AssetRequestService::Current().SetCatalog([](const std::string&) {
        return AssetBundleRecord{"gone", {}};
    });
    Run(R"(MvResourceManager.LoadLocalAsset("x", "", function() called = true end))");
    EXPECT_EQ(GlobalString("called"), "<nil>");
    EXPECT_NE(Errors().find("StreamLoadData Data \"x\" Fail !! Asset Error : "), std::string::npos)
        << Errors();
}

TEST_F(AssetsFace, WithoutACatalogTheInstalledResourceListIsRead) {
    // Two paths share the stem "hello". The text file comes first and keeps the name; the image is
    // reported as a duplicate, its path followed by the key.
    std::ofstream(std::filesystem::path(engine::Paths::persistentDataPath()) / "ResourceList.dat") << R"({
        "version": "1", "bundles": {
            "data": {"name": "data", "path": "", "crc": 1, "size": 1, "late": false,
                     "assets": ["Text/hello.txt", "Data/table.bytes", "Other/hello.png"], "dependencies": []}}})";
    // With no catalog set, names are resolved from the list written above.
    AssetRequestService::Current().SetCatalog(nullptr);
    Run(R"(MvResourceManager.Load("hello", "", function(name, asset) got = asset.text end))");
    Steps(10);
    EXPECT_EQ(GlobalString("got"), "hi");
    EXPECT_NE(Errors().find("Asset Duplicate !! Other/hello.pnghello"), std::string::npos) << Errors();
}

TEST_F(AssetsFace, LocalFilesReadAndReplaceWhole) {
    // A missing file reads as "" in text form and nil in byte form. Writing an empty text leaves
    // the earlier contents in place, and removing a file twice raises nothing.
    Run(R"(
        assert(MvResourceManager.ReadText("notes.txt") == "")
        assert(MvResourceManager.ReadByte("notes.txt") == nil)
        MvResourceManager.WriteText("notes.txt", "武俠")
        MvResourceManager.WriteText("notes.txt", "")
        text = MvResourceManager.ReadText("notes.txt")
        raw = MvResourceManager.ReadByte("notes.txt")
        MvResourceManager.WriteByte("b.bin", "\0\1")
        two = #MvResourceManager.ReadByte("b.bin")
        MvResourceManager.RemoveFile("b.bin")
        MvResourceManager.RemoveFile("b.bin")
        gone = MvResourceManager.ReadByte("b.bin") == nil
        MvResourceManager.WriteByte("../escape.bin", "x")
        MvResourceManager.WriteByte("no/such/folder.bin", "x")
    )");
    EXPECT_EQ(GlobalString("text"), "武俠");
    // WriteText puts a UTF-8 byte order mark in front; ReadText strips it, while ReadByte returns
    // the bytes as stored.
    EXPECT_EQ(GlobalString("raw"), "\xEF\xBB\xBF武俠");
    // The first byte is zero, so a length of 2 shows the data is not cut at a NUL.
    EXPECT_EQ(Eval<int>("two"), 2);
    EXPECT_TRUE(Eval<bool>("gone"));
    // The name points one level above the data folder, so that is where a stray file would turn
    // up.
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::path(engine::Paths::persistentDataPath()).parent_path() / "escape.bin"));
    EXPECT_NE(Errors().find("WriteByte refused the name \"../escape.bin\""), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("no/such/folder.bin Fail !!"), std::string::npos) << Errors();
}

TEST_F(AssetsFace, TheFrameworkManagersAndMvHttpFromScripts) {
    core::BundleWriter w;
    core::BundleEntry e;
    e.path = "UI/Panels/BagPanel.prefab";
    e.type = core::EAssetType::Prefab;
    std::string prefab = R"({"name":"BagPanel","objects":[{"name":"BagPanel"}]})";
    w.Add(e, std::vector<std::uint8_t>(prefab.begin(), prefab.end()));
    auto bytes = w.Finish();
    const std::filesystem::path data(engine::Paths::persistentDataPath());
    std::ofstream(data / "bag.abpak", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto* resources = Facade::Instance().AddManager<ResourceManager>("ResourceManager");
    auto* panels = Facade::Instance().AddManager<PanelManager>("PanelManager");
    resources->SetManifest({{"bag.abpak"}, {}, {}});
    resources->SetBaseDownloadingURL(data.string() + "/");
    auto* camera = engine::GameObject::Create("GuiCamera");
    // The panel manager finds the parent for its panels by this tag; the child counts below depend
    // on it.
    camera->SetTag(PanelManager::GUI_CAMERA_TAG);
    Run(R"(
        function Use(rm, pm)
            rm:Initialize("manifest", function() inited = "yes" end)
            rm:LoadTemplate("Bag", {"BagPanel", "Nothing"}, function(list) got = #list .. " " .. list[1].name end)
            pm:CreatePanel("Bag", function(panel) opened = panel.name end)
            rm:LoadBinary("x", nil)
        end
    )");
    // The managers reach the script as arguments, so their methods are called on the native
    // objects created above.
    state->CallGlobal("Use", resources, panels);
    Steps(10);
    EXPECT_EQ(GlobalString("inited"), "yes");
    // Two templates were asked for and "Nothing" is not in the bundle, so the list holds just the
    // one found.
    EXPECT_EQ(GlobalString("got"), "1 BagPanel");
    EXPECT_EQ(GlobalString("opened"), "BagPanel");
    EXPECT_EQ(camera->transform()->childCount(), 1);
    Run("function Close(pm) pm:ClosePanel('Bag') end");
    state->CallGlobal("Close", panels);
    // The closed panel is counted after a frame has passed.
    Steps(1);
    EXPECT_EQ(camera->transform()->childCount(), 0);

    // Failures: MvHttp raises, the payment posts answer "".
    EXPECT_NE(ErrorOf("MvHttp.Get('https://127.0.0.1:1/x')").find("MvHttp.Get https://127.0.0.1:1/x"),
              std::string::npos);
    EXPECT_EQ(Eval<std::string>("MvResourceManager.SendRecipt('https://127.0.0.1:1/x', ByteArray.New(4))"),
              "");
    EXPECT_EQ(Eval<std::string>("MvResourceManager.SendSite('https://127.0.0.1:1/x')"), "");
}

}  // namespace
}  // namespace rf
