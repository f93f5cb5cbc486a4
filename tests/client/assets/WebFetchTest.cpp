// The asset service over the network: bundles fetched straight from the server when not installed,
// the texture fetches, the payment posts and MvHttp, against an HTTPS server on loopback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/assets/AssetRequestService.h"
#include "client/assets/MvHttp.h"
#include "client/assets/WebFetches.h"
#include "client/update/MvResourceManager.h"
#include "core/assets/BundleWriter.h"
#include "core/formats/ChunkStreamWriter.h"
#include "engine/Engine.h"
#include "engine/WebClient.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/TextAsset.h"
#include "engine/graphics/Texture.h"
#include "script/ByteArray.h"
#include "script/State.h"
#include "support/DownloadServerTest.h"

namespace rf {
namespace {

namespace fs = std::filesystem;
using M = MvResourceManager;
using Bytes = std::vector<std::uint8_t>;

// Packs data as the chunk stream the server is expected to hold. The writer hands its output to
// the lambda piece by piece, and Flush must come before the return so that what it still holds
// reaches the string.
std::string Lz4(const Bytes& raw) {
    std::string out;
    core::ChunkStreamWriter w(
        [&](const std::uint8_t* d, std::size_t n) { out.append(reinterpret_cast<const char*>(d), n); }, 4096);
    w.Write(raw);
    w.Flush();
    return out;
}

// A bundle of text assets "<name>_<i>", each holding "<name>_<i>".
Bytes BundleBytes(const std::string& name, int assets) {
    core::BundleWriter w;
    for (int i = 0; i < assets; ++i) {
        core::BundleEntry e;
        e.path = "Data/" + name + "_" + std::to_string(i) + ".bytes";
        e.type = core::EAssetType::Bytes;
        std::string key = name + "_" + std::to_string(i);
        w.Add(e, Bytes(key.begin(), key.end()));
    }
    return w.Finish();
}

// Makes a real picture of the given size, four bytes a pixel with each byte 0x80: 3 by 2 takes 24
// bytes. The width is widened before the multiplication so the product is not cut to 32 bits.
std::string Png(std::uint32_t w, std::uint32_t h) {
    engine::DecodedImage image{w, h, Bytes(std::size_t(w) * h * 4, 0x80)};
    Bytes png = engine::ImageCodec::EncodePng(image);
    return std::string(png.begin(), png.end());
}

// Adds to the download server fixture a fixed resource version, a route that echoes posts, and a
// catalog worked out from asset names, so tests can choose what the server holds and see what it
// was sent.
class WebFetchTest : public test::DownloadServerTest {
  protected:
    void SetUp() override {
        DownloadServerTest::SetUp();
        // The version is the first folder of the addresses fetched, so it must match the "v1/"
        // under which the tests serve their files.
        M::resourceVersion = "v1";
    }
    // "/echo" answers a post with what it received: the content type, then the form's files or the
    // length and body.
    void AddRoutes(httplib::SSLServer& http) override {
        http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            // "multipart/form-data" is exactly 19 characters, so the cut drops the boundary, which
            // differs from post to post. "application/json" is shorter and comes through whole.
            std::string out = req.get_header_value("Content-Type").substr(0, 19) + "|";
            if (req.is_multipart_form_data()) {
                // The field name is put in brackets so that an empty one still shows, as "[]".
                for (auto& [field, file] : req.files)
                    out += "[" + field + "]" + file.filename + ";" + file.content_type + ";" + file.content;
            } else {
                out += req.get_header_value("Content-Length") + "|" + req.body;
            }
            res.set_content(out, "text/plain");
        });
    }
    // A catalog of bundles named "b<i>" whose assets are "b<i>_<j>".
    void UseCatalog(AssetRequestService& service) {
        service.SetCatalog([](const std::string& name) -> std::optional<AssetBundleRecord> {
            // "b1_0" gives bundle "b1". Without an underscore find returns npos and the whole name
            // is taken.
            std::string bundle = name.substr(0, name.find('_'));
            // The empty check must come first, as the name may be empty or start with an
            // underscore. Other names get no record, which tells the service that no bundle holds
            // them.
            if (bundle.empty() || bundle[0] != 'b') return std::nullopt;
            return AssetBundleRecord{bundle, {}};
        });
    }
};

TEST_F(WebFetchTest, ABundleNotInstalledIsFetchedDecodedAndNeverSaved) {
    // The bundle is served compressed and sits under the platform folder, but none is put in the
    // local folders, so the service has to fetch it.
    Serve("v1/Android/Resources/b1.abpak", Lz4(BundleBytes("b1", 3)));
    auto& service = AssetRequestService::Current();
    UseCatalog(service);
    std::vector<std::string> got;
    auto keep = [&](const std::string& name, const std::shared_ptr<engine::Asset>& asset,
                    const std::vector<std::any>&) {
        // An asset that is null or of another type gives a null pointer here and shows as "?",
        // which fails the comparison without a crash.
        auto* text = dynamic_cast<engine::TextAsset*>(asset.get());
        got.push_back(name + "=" + (text ? std::string(text->text()) : "?"));
    };
    service.Load("b1_0", "", keep);
    // Asks for a second asset of the same bundle before the first is answered. Both wait on one
    // fetch, hence the single bundle read, and they are answered in the order asked.
    service.Load("b1_2", "", keep);
    StepUntil([&] { return got.size() == 2; });
    EXPECT_EQ(got, (std::vector<std::string>{"b1_0=b1_0", "b1_2=b1_2"}));
    EXPECT_EQ(engine::AssetStore::Instance().counters().bundleReads, 1u);
    EXPECT_TRUE(capture.Logged(engine::ELogLevel::Info, "Load \"b1_0\" From https://127.0.0.1:"));
    EXPECT_EQ(capture.ErrorCount(), 0u) << capture.Errors();
    // Searches the whole data folder, at any depth, so a copy saved under an unexpected subfolder
    // would be found too.
    for (const auto& entry : fs::recursive_directory_iterator(data))
        EXPECT_NE(entry.path().extension(), ".abpak") << entry.path();
}

TEST_F(WebFetchTest, AFetchedBundleThatFailsDropsItsHandlersWithTheWebFetchError) {
    struct Case {
        std::string bundle, served;  // "" serves nothing (404)
        std::string error;
    };
    // Half of a good stream: it begins correctly and breaks off, unlike b4, which is wrong from
    // its first byte.
    std::string cut = Lz4(BundleBytes("b3", 2));
    cut.resize(cut.size() / 2);
    // Each case fails one stage later or in another way: b2 in the request, b3 and b4 in
    // decompression, and b5 after it, since its stream is sound but the 64 bytes inside are no
    // bundle.
    std::vector<Case> cases = {
        {"b2", "", "404"},
        {"b3", cut, "Load \"b3_0\" Fail !! WebFetch Error : bundle: "},
        {"b4", "this is not an lz4 chunk stream at all", "Load \"b4_0\" Fail !! WebFetch Error : bundle: "},
        {"b5", Lz4(Bytes(64, 7)), "Load \"b5_0\" Fail !! WebFetch Error : bundle"},
    };
    auto& service = AssetRequestService::Current();
    UseCatalog(service);
    int calls = 0, dropped = 0;
    for (const auto& c : cases) {
        if (!c.served.empty()) Serve("v1/Android/Resources/" + c.bundle + ".abpak", c.served);
        // The last argument is called when the request is given up. With it a caller learns of a
        // failure, as the handler itself is not called with a null asset here.
        service.Load(
            c.bundle + "_0", "", [&](auto&, auto&, auto&) { ++calls; }, {}, [&] { ++dropped; });
    }
    // The counters are captured by reference, so waiting until no request is left also makes sure
    // no callback runs after they are gone.
    StepUntil([&] { return service.assetRequests().empty(); });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(dropped, 4);
    for (const auto& c : cases)
        EXPECT_TRUE(capture.Logged(engine::ELogLevel::Error, c.error)) << c.bundle << "\n"
                                                                       << capture.Errors();
}

TEST_F(WebFetchTest, TextsFilesAndTexturesComeFromTheCommonPath) {
    Serve("v1/notice.txt", "hello");
    // The flag in the calls below picks the folder: false reads "v1/", true reads "v1/Android/".
    // The picture is served in the second alone, the notice in the first.
    Serve("v1/Android/pic.png", Png(3, 2));
    Serve("v1/broken.png", "not a picture");
    EXPECT_EQ(WebFetches::DownloadText("notice.txt", false), std::optional<std::string>("hello"));
    // A failed download gives no value, which a caller can tell from a file that is empty.
    EXPECT_EQ(WebFetches::DownloadText("missing.txt", false), std::nullopt);
    auto file = WebFetches::DownloadFile("notice.txt", false);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->ToString(), "hello");
    // Same name with the flag set: there is no such file under the platform folder, and the fetch
    // does not fall back to the common one.
    EXPECT_EQ(WebFetches::DownloadFile("notice.txt", true), nullptr);
    auto texture = WebFetches::DownloadTexture("pic.png", true);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    // The download itself succeeds; the bytes cannot be decoded, and this too ends in null, with
    // an error in the log.
    EXPECT_EQ(WebFetches::DownloadTexture("broken.png", false), nullptr);
    EXPECT_TRUE(capture.Logged(engine::ELogLevel::Error, "Texture broken.png Fail !! "));
}

// Reads a global as text. lua_tostring returns null for nil or a table, which becomes "". The text
// is copied into a string before the pop, as Lua's pointer is good only while the value is on the
// stack.
std::string Global(script::State& state, const char* name) {
    lua_getglobal(state.Raw(), name);
    std::string value = lua_tostring(state.Raw(), -1) ? lua_tostring(state.Raw(), -1) : "";
    lua_pop(state.Raw(), 1);
    return value;
}

TEST_F(WebFetchTest, TextureLoadsCallTheScriptsBackOnSuccessAndFailure) {
    Serve("v1/pic.png", Png(4, 4));
    script::State state;
    ASSERT_TRUE(state.DoString(R"(
        got = {}
        function ok(t) got[#got + 1] = "ok" end
        function okAt(t, i) got[#got + 1] = "at" .. i end
        function failAt(i) got[#got + 1] = "fail" .. i end
        function Count() n = tostring(#got) end
    )"));
    WebFetches::LoadTexture("pic.png", state.GetFunction("ok"));
    // With no failure function to call, this failure passes without a word to the script, so it
    // adds nothing to the expected answers.
    WebFetches::LoadTexture("missing.png", state.GetFunction("ok"));
    WebFetches::LoadTextureByRoutine("pic.png", 7, state.GetFunction("okAt"), state.GetFunction("failAt"));
    WebFetches::LoadTextureByRoutine("missing.png", 8, state.GetFunction("okAt"),
                                     state.GetFunction("failAt"));
    // Only a failure function: a failed fetch still reaches it, a good one calls nobody.
    WebFetches::LoadTextureByRoutine("missing.png", 9, {}, state.GetFunction("failAt"));
    WebFetches::LoadTextureByRoutine("pic.png", 10, {}, state.GetFunction("failAt"));
    // Six loads should give four answers: ok, at7, fail8 and fail9. Count stores the number as
    // text because Global reads strings.
    StepUntil([&] {
        state.CallGlobal("Count");
        return Global(state, "n") == "4";
    });
    // Four answers are in, but a wrong fifth could still be on its way; these frames give it time
    // to show up in the result.
    for (int i = 0; i < 10; ++i) engine->Step();
    // Sorted because the fetches run side by side and may finish in any order.
    ASSERT_TRUE(state.DoString("table.sort(got) result = table.concat(got, ',')"));
    EXPECT_EQ(Global(state, "result"), "at7,fail8,fail9,ok");
}

TEST_F(WebFetchTest, PaymentPostsAndMvHttpSendWhatTheServerExpects) {
    Serve("v1/site.txt", "site body");
    // SendSite takes a complete address, so the server's "/kvr/" prefix and the version are
    // written out here and not added by the call.
    const std::string site = server->Url("/kvr/v1/site.txt");
    EXPECT_EQ(WebFetches::SendSite(site), "site body");
    EXPECT_TRUE(capture.Logged(engine::ELogLevel::Info, "Mycard SendSite : " + site));
    EXPECT_TRUE(capture.Logged(engine::ELogLevel::Info, "Mycard request.downloadHandler : site body"));
    // A failed request returns an empty string, the same as an empty answer, so a caller cannot
    // tell the two apart from the result.
    EXPECT_EQ(WebFetches::SendSite(server->Url("/kvr/none")), "");

    // One file part without a field name: ".dat" bytes, or a ".png" picture.
    const std::string png = Png(1, 1);
    // The length is given because a plain literal would end at the zero byte. The echo shows that
    // the zero is sent and that nothing after it is lost. The call takes no type: the data's own
    // content decides between ".dat" and ".png".
    EXPECT_EQ(WebFetches::SendRecipt(server->Url("/echo"), std::string("a\0b", 3)),
              "multipart/form-data|[].dat;application/octet-stream;" + std::string("a\0b", 3));
    EXPECT_EQ(WebFetches::SendRecipt(server->Url("/echo"), png),
              "multipart/form-data|[].png;image/png;" + png);
    EXPECT_EQ(WebFetches::SendRecipt(server->Url("/nowhere"), "x"), "");

    EXPECT_EQ(
        MvHttp::Post(server->Url("/echo"), R"({"a":"點數"})"),
        "application/json|" + std::to_string(std::string(R"({"a":"點數"})").size()) + R"(|{"a":"點數"})");
    EXPECT_EQ(MvHttp::Get(site), "site body");
    // MvHttp reports failure by throwing, unlike SendSite and SendRecipt with their empty strings,
    // so its callers must catch. An error status and a connection that cannot be made raise the
    // same type.
    EXPECT_THROW(MvHttp::Get(server->Url("/kvr/none")), std::runtime_error);
    EXPECT_THROW(MvHttp::Post("https://127.0.0.1:1/none", "{}"), std::runtime_error);
}

}  // namespace
}  // namespace rf
